#include "CaptureFiles.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

// The Amp page's capture controls, used as a guitarist uses them.

namespace
{
using namespace suvel;

struct AmpCapturePanel : public test::EditorFixture
{
    void SetUp() override
    {
        if (! test::sharedCapture ("wavenet").existsAsFile())
            GTEST_SKIP() << "no shared captures";

        editor->setSize (1600, 900);
        editor->setPage (EditorPage::Amp);
    }

    SuvelControl* control (int index) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* c = dynamic_cast<SuvelControl*> (widget.get()); c != nullptr && c->getParameterIndex() == index)
                return c;
        return nullptr;
    }

    void load()
    {
        ASSERT_TRUE (processor->getSound().loadCapture (test::sharedCapture ("wavenet")));
        processor->getSound().finishCapture();
        editor->setPage (EditorPage::Amp);
    }
};

TEST_F (AmpCapturePanel, ShowsTheCaptureAndWhatItsFileSays)
{
    ASSERT_NE (caption ("No capture loaded"), nullptr);
    ASSERT_NE (button ("Clear capture"), nullptr);
    EXPECT_FALSE (button ("Clear capture")->isEnabled());
    EXPECT_FALSE (button ("Capture")->isEnabled());

    load();

    // The captions say what the file's own metadata says, read here from the file itself.
    const auto metadata = juce::JSON::parse (test::sharedCapture ("wavenet")).getProperty ("metadata", {});
    const auto text = [&] (const char* key) { return metadata.getProperty (key, {}).toString(); };
    ASSERT_TRUE (text ("gear_make").isNotEmpty() && text ("modeled_by").isNotEmpty());

    EXPECT_NE (caption ("Test Model"), nullptr);
    EXPECT_NE (caption ("Gear: " + text ("gear_make") + " " + text ("gear_model")), nullptr);
    EXPECT_NE (caption ("Trained by: " + text ("modeled_by")), nullptr);
    EXPECT_NE (caption ("Date: 2024-10-09"), nullptr);
    EXPECT_TRUE (button ("Capture")->getToggleState());
    EXPECT_TRUE (button ("Normalise capture loudness")->getToggleState());
}

// A sequence shows its models in playing order, and what the first of them that says so says
// where the file itself is silent.
TEST_F (AmpCapturePanel, ShowsASequencesModelsAndWhatTheFirstThatSaysSays)
{
    ASSERT_TRUE (processor->getSound().loadCapture (test::sharedCapture ("sequential_lstm_linear")));
    editor->setPage (EditorPage::Amp);
    EXPECT_NE (caption ("Model: LSTM -> Linear"), nullptr);
    EXPECT_NE (caption ("Synthetic rig: LSTM -> cabinet IR"), nullptr); // the sequence's own name
    EXPECT_NE (caption ("Gear: Darkglass Electronics Microtubes 900 v2"), nullptr);
    EXPECT_NE (caption ("Trained by: Steve"), nullptr);
    EXPECT_NE (caption ("Date: 2024-10-09"), nullptr);

    ASSERT_TRUE (processor->getSound().loadCapture (test::sharedCapture ("sequential_nested")));
    editor->setPage (EditorPage::Amp);
    EXPECT_NE (caption ("Model: (WaveNet -> Linear) -> Linear"), nullptr);
    EXPECT_NE (caption ("Test Model"), nullptr); // the WaveNet's, inside the inner sequence
}

// While the capture plays, the controls it has no use for are dimmed; with the modeled amp back
// they are not.
TEST_F (AmpCapturePanel, DimsWhatACaptureDoesNotUse)
{
    load();

    for (int index : { ParameterIndex::ampChannel, ParameterIndex::ampBlend })
    {
        ASSERT_NE (control (index), nullptr);
        control (index)->refresh();
        EXPECT_LT (control (index)->getAlpha(), 1.0f);
    }

    control (ParameterIndex::ampGain)->refresh();
    EXPECT_EQ (control (ParameterIndex::ampGain)->getAlpha(), 1.0f);

    button ("Modeled")->triggerClick();
    runMessages();
    EXPECT_FALSE (processor->getSound().getCaptureChoice().playCapture);
    ASSERT_NE (control (ParameterIndex::ampBlend), nullptr);
    control (ParameterIndex::ampBlend)->refresh();
    EXPECT_EQ (control (ParameterIndex::ampBlend)->getAlpha(), 1.0f);
}

TEST_F (AmpCapturePanel, SwitchesAndClearChangeTheProcessorsChoice)
{
    load();
    button ("Input calibration")->triggerClick();
    runMessages();
    EXPECT_TRUE (processor->getSound().getCaptureChoice().inputCalibration);
    EXPECT_TRUE (button ("Input calibration")->getToggleState());

    button ("Normalise capture loudness")->triggerClick();
    runMessages();
    EXPECT_FALSE (processor->getSound().getCaptureChoice().normaliseLoudness);

    button ("Clear capture")->triggerClick();
    runMessages();
    EXPECT_EQ (processor->getSound().getCaptureChoice().capture, nullptr);
    EXPECT_NE (caption ("No capture loaded"), nullptr);
}

// While the capture is prepared the page says so beside its name, and stops saying so once it
// plays.
TEST_F (AmpCapturePanel, SaysWhileTheCaptureIsPrepared)
{
    auto& builder = processor->getAudioPath().getCaptureBuilder();
    builder.hold (true);
    ASSERT_TRUE (processor->getSound().loadCapture (test::sharedCapture ("wavenet")));
    editor->setPage (EditorPage::Amp);
    const auto preparingShown = [this]
    {
        const auto* label = caption ("Preparing capture...");
        return label != nullptr && label->isVisible();
    };
    EXPECT_NE (caption ("Test Model"), nullptr);
    EXPECT_TRUE (preparingShown());

    builder.hold (false);
    for (int i = 0; i < 500 && preparingShown(); ++i)
        runMessages();
    EXPECT_FALSE (processor->getSound().isPreparingCapture());
    EXPECT_FALSE (preparingShown());
    EXPECT_NE (caption ("Test Model"), nullptr);
}

// A capture file dropped on the amp loads; other files are not taken.
TEST_F (AmpCapturePanel, ADroppedFileLoads)
{
    juce::FileDragAndDropTarget* zone = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (widget->getName() == "Capture drop zone")
            zone = dynamic_cast<juce::FileDragAndDropTarget*> (widget.get());
    ASSERT_NE (zone, nullptr);

    const auto capture = test::sharedCapture ("lstm").getFullPathName();
    EXPECT_TRUE (zone->isInterestedInFileDrag ({ capture }));
    EXPECT_FALSE (zone->isInterestedInFileDrag ({ "/tmp/take.wav" }));
    zone->filesDropped ({ capture }, 800, 300);
    runMessages();
    ASSERT_NE (processor->getSound().getCaptureChoice().capture, nullptr);
    EXPECT_NE (caption ("Test LSTM"), nullptr);
}

} // namespace
