#pragma once

#include "editor/EditorServices.h"
#include "editor/access/ChoiceBox.h"
#include "editor/access/KnobSlider.h"
#include "editor/access/Readout.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** The tuner overlay: shows the note the pitch tracker hears and its deviation in cents, chromatic
    or against the strings of a guitar tuning, holds the A4 reference (430-450 Hz) and a switch that
    mutes the output while tuning. Every choice lives in the services, so a new editor shows the
    same ones. While the panel is shown the tracker analyses; hidden or destroyed, it does not and
    the output is unmuted. A reference the services refuses to store stays on the slider (the
    display measures against it) and the library's reason shows in the readout for two seconds.

    Hosting: the editor creates one panel lazily, adds it hidden to its 1600 x 900 canvas at
    (950, 430, 440, 376), calls showTuner (false) once, and then toggles it with
    showTuner (! isVisible()) (the "Tuner" button, Ctrl+T; Escape calls showTuner (false)). After
    a page rebuild it brings a visible panel to the front without focus. */
class TunerPanel : public juce::Component,
                   private juce::Timer
{
public:
    explicit TunerPanel (const EditorServices& services);
    ~TunerPanel() override;

    /** Shows or hides the panel, switches the tracker's analysis with it and always unmutes. */
    void showTuner (bool show);

    /** One display refresh (20 times a second while visible; does nothing while hidden). */
    void timerCallback() override;

    /** Refills the string list for the selected tuning. */
    void updateStringList();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void onTuningChanged();
    void onStringChanged();
    void onReferenceChanged();
    void onMuteClicked();
    void onCloseClicked();

    EditorServices services;

    juce::Label noteLabel;
    juce::Label readoutLabel;
    ChoiceBox tuningBox { "Guitar tuning" };
    ChoiceBox stringBox { "Target string" };
    KnobSlider referenceSlider { "A4 reference" };
    juce::ToggleButton muteToggle { "Mute" };
    juce::TextButton closeButton { "Close" };
    Readout reading { "Tuner reading", [this] { return (noteLabel.getText() + " " + readoutLabel.getText()).trim(); } };
    int failureRefreshesLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerPanel)
};

} // namespace suvel
