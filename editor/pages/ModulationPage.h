#pragma once

#include "editor/pages/Page.h"

namespace suvel
{

/** The Modulation page: chorus and tremolo on the left, width, motion, shimmer and blend on the
    right, around the modulation console. */
class ModulationPage : public SoundPage
{
public:
    explicit ModulationPage (const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    juce::StringArray advancedPrefixes() const override { return { "mod.", "chorus." }; }

private:
    const PageImages& images;
};

} // namespace suvel
