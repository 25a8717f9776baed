/*
 * Builds the tuner overlay from state kept in the services and keeps it current by polling. The
 * constructor restores the stored tuning and reference without change notices, and
 * updateStringList rebuilds the string list for the tuning and refreshes. Each refresh reads the
 * tracker's published frequency and confidence and passes them, with the slider's reference and
 * both list indices, to describeTunerReading. A refused reference puts the library's message in
 * the readout, and a countdown stops refreshes from overwriting it.
 */
#include "editor/widgets/TunerPanel.h"

#include "editor/access/ScreenReaderText.h"
#include "editor/look/PanelPalette.h"
#include "editor/widgets/TunerReading.h"

namespace suvel
{

namespace
{
    // The timer runs whether or not the panel is shown; timerCallback returns at once while it is
    // hidden.
    constexpr int refreshRateHz = 20;
    // A refused reference change keeps its reason in the readout this many refreshes (2 s): one
    // refresh (50 ms) would be too short to read.
    constexpr int failureHoldRefreshes = 40;
    constexpr int lowestReference = 430;
    constexpr int highestReference = 450;
} // namespace

TunerPanel::TunerPanel (const EditorServices& p) : services (p)
{
    setName ("Chromatic tuner");

    noteLabel.setFont (sansFont (48.0f));
    noteLabel.setJustificationType (juce::Justification::centred);
    readoutLabel.setJustificationType (juce::Justification::centred);

    // Item ids start at 1. Chromatic is id 1 at index 0 and tuning i is id i + 2 at index i + 1,
    // so the selected index is the tuningIndex that describeTunerReading expects.
    tuningBox.addItem ("Chromatic", 1);
    for (size_t i = 0; i < guitarTunings.size(); ++i)
        tuningBox.addItem (guitarTunings[i].name, (int) i + 2);
    // The stored index is clamped to 0 .. 7, so an out-of-range value still selects a real item.
    tuningBox.setSelectedItemIndex (juce::jlimit (0, (int) guitarTunings.size(), services.controls.tunerTuningIndex.load()),
                                    juce::dontSendNotification);
    tuningBox.onChange = [this] { onTuningChanged(); };
    stringBox.onChange = [this] { onStringChanged(); };
    addAndMakeVisible (tuningBox);
    addAndMakeVisible (stringBox);

    referenceSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    referenceSlider.setRange (lowestReference, highestReference, 1.0);
    referenceSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 32);
    referenceSlider.setTextValueSuffix (" Hz");
    referenceSlider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff29231e));
    referenceSlider.setColour (juce::Slider::textBoxBackgroundColourId, PanelPalette::surface);
    referenceSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff9b4824));
    referenceSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xffb78365));
    // Shown without a change notice: opening the tuner stores nothing (and writes no preferences file).
    referenceSlider.setValue (services.library.getTunerReference(), juce::dontSendNotification);
    referenceSlider.onValueChange = [this] { onReferenceChanged(); };

    muteToggle.setName ("Mute output while tuning");
    muteToggle.onClick = [this] { onMuteClicked(); };
    closeButton.onClick = [this] { onCloseClicked(); };

    for (auto* child : std::initializer_list<juce::Component*> { &noteLabel, &readoutLabel, &referenceSlider,
                                                                 &muteToggle, &closeButton })
        addAndMakeVisible (child);

    // The note and the readout are read as one reading.
    addAndMakeVisible (reading);
    // The Readout joins both labels' text, so hiding them keeps a screen reader from announcing
    // the note and the readout twice.
    hideFromScreenReaders (noteLabel);
    hideFromScreenReaders (readoutLabel);
    referenceSlider.setTitle ("A4 reference");
    referenceSlider.setKnobSteps ({ 1.0, 1.0, 5.0 });
    muteToggle.setTitle ("Mute output while tuning");

    updateStringList();
    setSize (440, 376);
    startTimerHz (refreshRateHz);
}

TunerPanel::~TunerPanel()
{
    // The timer stops first. Then analysis is switched off and the mute flag is cleared, so a
    // destroyed panel leaves the output neither analysed nor silenced.
    stopTimer();
    services.pitchTracker.active.exchange (false);
    services.controls.muteWhileTuning.exchange (false);
}

void TunerPanel::showTuner (bool show)
{
    setVisible (show);
    services.pitchTracker.active.exchange (show);
    // Mute is cleared both on showing and on hiding. The toggle is reset without notification, so
    // onMuteClicked does not write the flag again.
    services.controls.muteWhileTuning.exchange (false);
    muteToggle.setToggleState (false, juce::dontSendNotification);

    if (show)
    {
        // An immediate refresh replaces the text left from the last time the panel was shown;
        // toFront (false) raises the panel without taking keyboard focus.
        timerCallback();
        toFront (false);
    }
}

void TunerPanel::updateStringList()
{
    stringBox.clear (juce::dontSendNotification);
    stringBox.addItem ("Auto / nearest open string", 1);

    const int t = tuningBox.getSelectedItemIndex();

    // t is -1 when nothing is selected, so this branch covers both Chromatic and no selection;
    // only Chromatic relabels the single item.
    if (t <= 0)
    {
        stringBox.setEnabled (false);
        if (t == 0)
            stringBox.changeItemText (1, "All notes / chromatic detection");
    }
    else
    {
        const auto& notes = guitarTunings[(size_t) t - 1].midiNotes;
        // Strings are listed lowest first. For Standard E, k = 0 gives "String 6  /  E2" with id 2
        // at index 1, which tunerTargetNote maps to string 6.
        for (int k = 0; k < 6; ++k)
            stringBox.addItem ("String " + juce::String (6 - k) + "  /  " + midiNoteName (notes[(size_t) k]), k + 2);
        stringBox.setEnabled (true);
    }

    stringBox.setSelectedItemIndex (juce::jlimit (0, t <= 0 ? 0 : 6, services.controls.tunerStringIndex.load()),
                                    juce::dontSendNotification);
    timerCallback();
}

void TunerPanel::timerCallback()
{
    if (! isVisible())
        return;

    const float frequency = services.pitchTracker.frequencyHz.load();
    const float confidence = services.pitchTracker.confidence.load();
    // The reading is measured against the slider's value, which can differ from the stored
    // reference after a refusal.
    const auto display = describeTunerReading (frequency, confidence, referenceSlider.getValue(),
                                               tuningBox.getSelectedItemIndex(),
                                               stringBox.getSelectedItemIndex());

    noteLabel.setText (display.note, juce::dontSendNotification);

    // Each refresh during a hold uses up one count; the refresh that finds the count at zero
    // restores the live readout.
    if (failureRefreshesLeft > 0)
        --failureRefreshesLeft;
    else
        readoutLabel.setText (display.readout, juce::dontSendNotification);
}

void TunerPanel::onTuningChanged()
{
    // The string choice resets to Auto in the services before updateStringList reads it, so a new
    // tuning never inherits a string index.
    services.controls.tunerTuningIndex.exchange (tuningBox.getSelectedItemIndex());
    services.controls.tunerStringIndex.exchange (0);
    updateStringList();
}

void TunerPanel::onStringChanged()
{
    services.controls.tunerStringIndex.exchange (stringBox.getSelectedItemIndex());
    timerCallback();
}

void TunerPanel::onReferenceChanged()
{
    // On failure the slider keeps the new value (the display already measures against it) while the
    // processor keeps its previous reference.
    if (services.library.setTunerReference ((int) referenceSlider.getValue()))
    {
        // A success ends any hold, so the next refresh shows the live readout again.
        failureRefreshesLeft = 0;
    }
    else
    {
        readoutLabel.setText (services.library.getStatusMessage(), juce::dontSendNotification);
        failureRefreshesLeft = failureHoldRefreshes;
    }
}

void TunerPanel::onMuteClicked()
{
    services.controls.muteWhileTuning.exchange (muteToggle.getToggleState());
}

void TunerPanel::onCloseClicked()
{
    showTuner (false);
}

void TunerPanel::paint (juce::Graphics& g)
{
    paintPanelCard (g, getLocalBounds().toFloat(), 14.0f, 2.0f);

    g.setFont (sansFont (16.0f));
    g.drawText ("TUNER", 20, 15, 280, 28, juce::Justification::centredLeft, true);
    g.drawText ("A4 REFERENCE", 20, 258, 280, 22, juce::Justification::centredLeft, true);
    g.drawText ("Mute output", 135, 332, 125, 26, juce::Justification::centredLeft, true);
}

void TunerPanel::resized()
{
    tuningBox.setBounds (20, 54, 400, 34);
    stringBox.setBounds (20, 99, 400, 34);
    noteLabel.setBounds (20, 145, 400, 65);
    readoutLabel.setBounds (20, 210, 400, 40);
    reading.setBounds (20, 145, 400, 105);
    referenceSlider.setBounds (20, 282, 400, 38);
    muteToggle.setBounds (24, 329, 100, 36);
    closeButton.setBounds (310, 328, 110, 36);
}

} // namespace suvel
