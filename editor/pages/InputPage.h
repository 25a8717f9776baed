#pragma once

#include "editor/pages/Page.h"
#include "editor/pages/PageHost.h"

namespace suvel
{

/** The Input page: trim, gate, impedance, mode, low cut, phase and mono under the input artwork,
    with the input level meters. */
class InputPage : public SoundPage
{
public:
    InputPage (const EditorServices&, PageHost&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    void tick() override;
    juce::StringArray advancedPrefixes() const override { return { "input.", "gate." }; }

private:
    EditorServices services;
    PageHost& host;
    const PageImages& images;
};

} // namespace suvel
