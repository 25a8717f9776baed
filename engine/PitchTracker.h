#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace suvel
{

/** The tuner's pitch analyser, running on its own thread ("Suvel tuner"). Not analysing yet. */
class PitchTracker : public juce::Thread
{
public:
    PitchTracker();
    ~PitchTracker() override;

    void run() override;

    std::atomic<float> frequencyHz { 0.0f };
    std::atomic<float> confidence { 0.0f };
};

} // namespace suvel
