#pragma once

#include "editor/pages/Page.h"
#include "editor/pages/PageHost.h"

namespace suvel
{

/** The Output page: the output knob under the artwork, width, mix, mono, phase, limiter and
    ceiling on the deck, routing, quality and dither below, with the output level meters. */
class OutputPage : public SoundPage
{
public:
    OutputPage (const EditorServices&, PageHost&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    void tick() override;
    juce::StringArray advancedPrefixes() const override { return { "output." }; }

private:
    EditorServices services;
    PageHost& host;
    const PageImages& images;
};

} // namespace suvel
