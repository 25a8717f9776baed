#pragma once

#include "editor/pages/CapturePanel.h"
#include "editor/pages/Page.h"

namespace suvel
{

/** The Amp page: the amplifier's knobs, channel and switch under the artwork of the chosen finish. */
class AmpPage : public SoundPage
{
public:
    AmpPage (const EditorServices&, PageHost&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    void tick() override { capturePanel.tick(); }
    juce::StringArray advancedPrefixes() const override { return { "amp." }; }

private:
    EditorServices services;
    const PageImages& images;
    CapturePanel capturePanel;
};

} // namespace suvel
