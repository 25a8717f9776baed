#pragma once

#include "editor/pages/PageCanvas.h"
#include "editor/pages/PageHost.h"

namespace suvel
{

/** The Amp page's capture controls: the capture's name and what its file says of it, "Load
    capture..." (a file dropped on the amp loads too), "Clear capture", the amp source and the
    capture's two switches. Lives as long as the page; its widgets are rebuilt with the page's. */
class CapturePanel
{
public:
    CapturePanel (const EditorServices&, PageHost&);

    void build (PageCanvas&);

    /** Rebuilds the page when the capture or the source changed elsewhere (a preset, a state);
        shows "Preparing capture..." while the capture is prepared. */
    void tick();

    /** Loads a capture file, as the chooser and a drop do; a file that cannot play is told. */
    void load (const juce::File& file);

private:
    void change (std::function<void (CaptureChoice&)> edit);
    void rememberShown();

    EditorServices services;
    PageHost& host;
    std::unique_ptr<juce::FileChooser> chooser;
    // Shown and hidden in place: a rebuild would drop a click on its way to the page's buttons.
    juce::Component::SafePointer<juce::Label> preparingCaption;
    juce::String shownHash;
    bool shownPlaying = false, shownNormalise = true, shownCalibration = false;
};

} // namespace suvel
