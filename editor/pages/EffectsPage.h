#pragma once

#include "editor/pages/Page.h"
#include "editor/pages/PageHost.h"

#include <array>

namespace suvel
{

/** The Effects page: four pedals (gate, chorus, delay, reverb), each with its knob, footswitch and
    lamp, and below them the five controls of the effect chosen in the section selector. */
class EffectsPage : public SoundPage
{
public:
    EffectsPage (const EditorServices&, PageHost&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    void tick() override;
    juce::StringArray advancedPrefixes() const override;

    /** The effect shown in detail: 0 gate, 1 chorus, 2 delay, 3 reverb. */
    int getSection() const noexcept { return fxSection; }

private:
    void onFxSectionChanged (juce::ComboBox& selector);

    EditorServices services;
    PageHost& host;
    const PageImages& images;
    int fxSection = 1;
    std::array<float, 4> shownPedalStates { -1.0f, -1.0f, -1.0f, -1.0f }; // the lamps last painted
};

} // namespace suvel
