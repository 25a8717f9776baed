#pragma once

#include "editor/pages/Page.h"
#include "editor/pages/PageHost.h"

namespace suvel
{

/** The Settings page: the audio connection as it is when the page is built, the amplifier finish
    and the interface scale, quality and oversampling, the way to the update panel, and the MIDI
    section, shown over the cards by its button. */
class SettingsPage : public Page
{
public:
    SettingsPage (const EditorServices&, PageHost&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;

private:
    void onScaleClicked (int width, int height);
    void onUpdatePanelClicked();
    void showMidiSection (bool shown);

    EditorServices services;
    PageHost& host;
    const PageImages& images;
    bool midiSectionShown = false;
};

} // namespace suvel
