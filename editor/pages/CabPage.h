#pragma once

#include "editor/pages/Page.h"

namespace suvel
{

/** The Cab page: cabinet and microphone choices on their cards, each with "<" and ">" cyclers, and
    the positions, room and filters on the deck. */
class CabPage : public SoundPage
{
public:
    CabPage (SuvelProcessor&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    juce::StringArray advancedPrefixes() const override { return { "cab." }; }

private:
    /** Steps a choice through its first three entries, wrapping around. */
    void onCycleChoice (int parameterIndex, int step);

    SuvelProcessor& processor;
    const PageImages& images;
};

} // namespace suvel
