#pragma once

#include "core/UpdateControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace suvel
{

/** The overlay through which the user checks for, downloads and installs an update. It keeps no
    update state of its own: every 250 ms, shown or hidden, it copies the service's status text and
    enables the buttons from the service's state, so it is current whenever it is shown again.

    Hosting: the editor creates one panel lazily over the processor's update service, adds it to its
    1600 x 900 canvas at (480, 145, 640, 600), hands it its look-and-feel, and on every opening calls
    setVisible (true) and toFront (true). "Close" only hides the panel; the editor keeps it until the
    editor itself is destroyed. */
class UpdatePanel : public juce::Component,
                    private juce::Timer
{
public:
    explicit UpdatePanel (UpdateControl& service);
    ~UpdatePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One poll of the service; the timer calls it every 250 ms. */
    void timerCallback() override;

    /** The panel's title line. */
    static constexpr const char* title = "Software update";

private:
    UpdateControl& service;

    juce::Label updateStatusLabel;
    juce::TextButton checkButton { "Check updates" };
    juce::TextButton downloadButton { "Download update" };
    juce::TextButton installButton { "Install update" };
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdatePanel)
};

} // namespace suvel
