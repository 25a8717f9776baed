/*
 * Tests the chromatic tuner panel against the processor state it shares with the audio path. That
 * state covers the tuning and string indexes, the mute-while-tuning flag, the pitch tracker's
 * active switch and readings, and the tuner reference kept in the library. The panel is built by
 * open and reads the tracker each time timerCallback is called, but only while it is shown.
 * Showing it turns the tracker on and clears mute; hiding, closing or destroying it turns the
 * tracker off and clears mute. hear writes a reading into the tracker and polls once, so tests
 * drive the display without audio.
 */
#include "PanelTestSupport.h"
#include "TestSupport.h"

#include "editor/widgets/TunerPanel.h"

using namespace suvel;
using namespace suvel::test;

namespace
{
    // Shown on the note label when no confident pitch is heard.
    const juce::String tunerPanelEmDash (juce::CharPointer_UTF8 ("\xe2\x80\x94"));

    /** A tuner panel over a processor with a private library, its widgets found by name. */
    struct TunerPanelFixture : public ProcessorFixture
    {
        std::unique_ptr<TunerPanel> panel;
        juce::ComboBox* tuningBox = nullptr;
        juce::ComboBox* stringBox = nullptr;
        juce::Slider* referenceSlider = nullptr;
        juce::Button* muteToggle = nullptr;
        juce::Button* closeButton = nullptr;
        juce::Label* noteLabel = nullptr;
        juce::Label* readoutLabel = nullptr;

        // Widgets are found by name and text. The panel must hold exactly two labels: the first is
        // taken as the note and the second as the readout.
        void open()
        {
            panel = std::make_unique<TunerPanel> (processor->getEditorServices());
            tuningBox = childNamed<juce::ComboBox> (*panel, "Guitar tuning");
            stringBox = childNamed<juce::ComboBox> (*panel, "Target string");
            referenceSlider = childNamed<juce::Slider> (*panel, "A4 reference");
            muteToggle = childNamed<juce::Button> (*panel, "Mute output while tuning");
            closeButton = buttonWithText (*panel, "Close");
            const auto labels = childrenOfType<juce::Label> (*panel);
            ASSERT_EQ (labels.size(), 2u);
            noteLabel = labels[0];
            readoutLabel = labels[1];
            ASSERT_TRUE (tuningBox && stringBox && referenceSlider && muteToggle && closeButton);
        }

        // Writes the reading straight into the tracker's fields and runs one poll, so the labels
        // show it when this returns. The default confidence is high enough to be displayed.
        void hear (float frequency, float confidence = 0.95f)
        {
            processor->getAudioPath().getPitchTracker().frequencyHz = frequency;
            processor->getAudioPath().getPitchTracker().confidence = confidence;
            panel->timerCallback();
        }

        juce::StringArray stringItems() const
        {
            juce::StringArray items;
            for (int i = 0; i < stringBox->getNumItems(); ++i)
                items.add (stringBox->getItemText (i));
            return items;
        }
    };
} // namespace

TEST_F (TunerPanelFixture, StartsHiddenOverTheProcessorsChoices)
{
    // The indexes are set before open so the boxes start from the processor's stored choices.
    // Tuning 2 lists the strings from D2 to E4 after the auto entry.
    processor->getAudioPath().getSharedControls().tunerTuningIndex = 2;
    processor->getAudioPath().getSharedControls().tunerStringIndex = 3;
    open();

    EXPECT_EQ (panel->getName(), "Chromatic tuner");
    EXPECT_EQ (panel->getWidth(), 440);
    EXPECT_EQ (panel->getHeight(), 376);
    EXPECT_EQ (tuningBox->getNumItems(), 8);
    EXPECT_EQ (tuningBox->getItemText (0), "Chromatic");
    EXPECT_EQ (tuningBox->getItemText (7), "DADGAD");
    EXPECT_EQ (tuningBox->getSelectedItemIndex(), 2);
    EXPECT_EQ (stringBox->getSelectedItemIndex(), 3);
    EXPECT_EQ (stringItems(), juce::StringArray ({ "Auto / nearest open string", "String 6  /  D2", "String 5  /  A2",
                                                  "String 4  /  D3", "String 3  /  G3", "String 2  /  B3",
                                                  "String 1  /  E4" }));
    EXPECT_EQ (referenceSlider->getValue(), 440.0);
    EXPECT_EQ (referenceSlider->getTextFromValue (440.0), "440 Hz");
    // Built but not yet shown, the panel leaves the tracker off.
    EXPECT_FALSE (processor->getAudioPath().getPitchTracker().active.load());
}

TEST_F (TunerPanelFixture, StoredIndexesOutsideTheListsAreClamped)
{
    // Indexes out of range clamp to the last entry: 42 becomes 7, the last of 8 tunings, and 9
    // becomes 6, the last of 7 string items.
    processor->getAudioPath().getSharedControls().tunerTuningIndex = 42;
    processor->getAudioPath().getSharedControls().tunerStringIndex = 9;
    open();
    EXPECT_EQ (tuningBox->getSelectedItemIndex(), 7);
    EXPECT_EQ (stringBox->getSelectedItemIndex(), 6);
}

TEST_F (TunerPanelFixture, ShowingSwitchesTheTrackerAndAlwaysUnmutes)
{
    open();
    panel->showTuner (true);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_TRUE (processor->getAudioPath().getPitchTracker().active.load());

    muteToggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor->getAudioPath().getSharedControls().muteWhileTuning.load());

    panel->showTuner (false);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (processor->getAudioPath().getPitchTracker().active.load());
    EXPECT_FALSE (processor->getAudioPath().getSharedControls().muteWhileTuning.load());

    // Mute set outside the panel, with the toggle silently on, is still cleared when the panel is
    // shown again.
    processor->getAudioPath().getSharedControls().muteWhileTuning = true;
    muteToggle->setToggleState (true, juce::dontSendNotification);
    panel->showTuner (true);
    EXPECT_FALSE (processor->getAudioPath().getSharedControls().muteWhileTuning.load());
    EXPECT_FALSE (muteToggle->getToggleState());
}

TEST_F (TunerPanelFixture, CloseHidesSwitchesOffAndUnmutes)
{
    open();
    panel->showTuner (true);
    muteToggle->setToggleState (true, juce::sendNotificationSync);
    closeButton->onClick();

    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (processor->getAudioPath().getPitchTracker().active.load());
    EXPECT_FALSE (processor->getAudioPath().getSharedControls().muteWhileTuning.load());
    EXPECT_FALSE (muteToggle->getToggleState());
}

TEST_F (TunerPanelFixture, DestroyingAShownPanelSwitchesOffAndUnmutes)
{
    open();
    panel->showTuner (true);
    muteToggle->setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (processor->getAudioPath().getSharedControls().muteWhileTuning.load());
    panel.reset();
    EXPECT_FALSE (processor->getAudioPath().getPitchTracker().active.load());
    EXPECT_FALSE (processor->getAudioPath().getSharedControls().muteWhileTuning.load());
}

TEST_F (TunerPanelFixture, DisplayFollowsTheTracker)
{
    open();
    panel->showTuner (true);

    hear (0.0f, 0.0f);
    EXPECT_EQ (noteLabel->getText(), tunerPanelEmDash);
    EXPECT_EQ (readoutLabel->getText(), "Play one sustained note");

    // A4 at 440 Hz reads +0.0 cents. 454 Hz is about +54 cents above A4, so the nearer note is A#4
    // at about 466.16 Hz. 1200 * log2(454 / 466.16) gives about -45.8 cents.
    hear (440.0f);
    EXPECT_EQ (noteLabel->getText(), "A4");
    EXPECT_EQ (readoutLabel->getText(), "440.0 Hz   /   +0.0 cents");

    hear (454.0f);
    EXPECT_EQ (noteLabel->getText(), "A#4");
    EXPECT_EQ (readoutLabel->getText(), "454.0 Hz   /   -45.8 cents");

    // A confidence of 0.5 is too low for the display, so the dash comes back.
    hear (440.0f, 0.5f);
    EXPECT_EQ (noteLabel->getText(), tunerPanelEmDash);
}

TEST_F (TunerPanelFixture, HiddenPanelLeavesItsDisplayAlone)
{
    open();
    panel->showTuner (true);
    hear (440.0f);
    panel->showTuner (false);
    // Once the panel is hidden, the poll leaves the last shown note in place.
    hear (110.0f);
    EXPECT_EQ (noteLabel->getText(), "A4");
}

TEST_F (TunerPanelFixture, ChoosingATuningResetsTheStringAndChromaticDisablesTheList)
{
    open();
    panel->showTuner (true);

    tuningBox->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (processor->getAudioPath().getSharedControls().tunerTuningIndex.load(), 1);
    EXPECT_TRUE (stringBox->isEnabled());
    EXPECT_EQ (stringBox->getItemText (1), "String 6  /  E2");
    EXPECT_EQ (stringBox->getItemText (6), "String 1  /  E4");

    // With a target string chosen, the note label names that string. Hearing E2 at 82.41 Hz
    // therefore still shows E4.
    stringBox->setSelectedItemIndex (6, juce::sendNotificationSync);
    EXPECT_EQ (processor->getAudioPath().getSharedControls().tunerStringIndex.load(), 6);
    hear (82.41f);
    EXPECT_EQ (noteLabel->getText(), "E4");

    // A new tuning resets the string choice to auto, index 0, both in the box and in the shared
    // state.
    tuningBox->setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (processor->getAudioPath().getSharedControls().tunerStringIndex.load(), 0);
    EXPECT_EQ (stringBox->getSelectedItemIndex(), 0);
    EXPECT_EQ (stringBox->getItemText (0), "Auto / nearest open string");
    hear (82.41f);
    EXPECT_EQ (noteLabel->getText(), "D2"); // Drop D, auto: the low D is nearest

    // Chromatic leaves a single disabled entry because there are no strings to pick.
    tuningBox->setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_FALSE (stringBox->isEnabled());
    EXPECT_EQ (stringBox->getNumItems(), 1);
    EXPECT_EQ (stringBox->getItemText (0), "All notes / chromatic detection");
}

TEST_F (TunerPanelFixture, TheDisplayMeasuresAgainstTheSlidersReference)
{
    open();
    panel->showTuner (true);
    referenceSlider->setValue (432.0, juce::sendNotificationSync);
    for (int refresh = 0; refresh < 40; ++refresh) // past any message about storing the reference
        hear (432.0f);
    hear (432.0f);
    EXPECT_EQ (noteLabel->getText(), "A4");
    EXPECT_EQ (readoutLabel->getText(), "432.0 Hz   /   +0.0 cents");
}

TEST_F (TunerPanelFixture, ARefusedReferenceIsExplainedForTwoSeconds)
{
    // A library path under /dev/null cannot be created, so storing the reference fails and the
    // library keeps a status message.
    processor = makeProcessor (juce::File ("/dev/null/suvel-library")); // no preferences file can be written
    open();
    panel->showTuner (true);
    // 445 Hz measured against 440 is 1200 * log2(445 / 440), about +19.6 cents.
    hear (445.0f);
    ASSERT_EQ (readoutLabel->getText(), "445.0 Hz   /   +19.6 cents");

    referenceSlider->setValue (445.0, juce::sendNotificationSync);
    ASSERT_NE (processor->getLibrary().getTunerReference(), 445) << "a reference that cannot be saved is not kept";

    const auto reason = processor->getLibrary().getStatusMessage();
    EXPECT_TRUE (reason.isNotEmpty());

    // For 40 polls the readout shows the library's reason instead of the measurement, while the
    // note label still names the pitch.
    for (int refresh = 0; refresh < 40; ++refresh)
    {
        panel->timerCallback();
        ASSERT_EQ (readoutLabel->getText(), reason) << refresh;
        ASSERT_EQ (noteLabel->getText(), "A4");
    }

    // The display already measures against the slider's value.
    panel->timerCallback();
    EXPECT_EQ (readoutLabel->getText(), "445.0 Hz   /   +0.0 cents");
}

TEST_F (TunerPanelFixture, AStoredReferenceIsShownWithoutBeingStoredAgain)
{
    // The reference is stored and the processor rebuilt over the same library so it loads 436. The
    // folder is then replaced by a file, so any later store would fail.
    ASSERT_TRUE (processor->getLibrary().setTunerReference (436));
    processor = makeProcessor (library.getFile());
    // A file in the library folder's place: a store would be refused and explained.
    ASSERT_TRUE (library.getFile().deleteRecursively());
    ASSERT_TRUE (library.getFile().replaceWithText ("in the way"));
    open();
    EXPECT_EQ (referenceSlider->getValue(), 436.0);

    // Opening the tuner stores nothing: no preferences write, so no refusal in the readout either.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (processor->getLibrary().getTunerReference(), 436);
    EXPECT_TRUE (readoutLabel->getText().isEmpty()) << readoutLabel->getText();
    EXPECT_TRUE (processor->getLibrary().getStatusMessage().isEmpty()) << processor->getLibrary().getStatusMessage();
}

TEST_F (TunerPanelFixture, RendersItsFace)
{
    processor->getAudioPath().getSharedControls().tunerTuningIndex = 1;
    open();
    panel->showTuner (true);
    // A fixed 110 Hz reading in standard tuning gives the render a stable reading.
    hear (110.0f);
    PaperLook look;
    // The local look is detached after rendering so the panel keeps no pointer to it.
    panel->setLookAndFeel (&look);
    const auto image = renderPanel (*panel, "tuner-panel.png");
    panel->setLookAndFeel (nullptr);
    ASSERT_EQ (image.getWidth(), 440);
    EXPECT_EQ (image.getPixelAt (220, 30).getARGB(), 0xfffbf6eeu);
    EXPECT_EQ (image.getPixelAt (1, 188).getARGB(), 0xff8f431fu);
}
