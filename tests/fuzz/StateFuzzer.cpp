// Feeds arbitrary bytes to the host state restore.

#include "tests/fuzz/FuzzHarness.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace
{
std::array<float, suvel::numParameters> liveValues (const SuvelProcessor& p)
{
    std::array<float, suvel::numParameters> values {};
    for (int i = 0; i < suvel::numParameters; ++i)
        values[(size_t) i] = p.getParameterValue (i);
    return values;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using suvel::fuzz::require;
    auto& processor = *suvel::fuzz::harness().processor;

    const auto before = liveValues (processor);
    const auto generation = processor.parameterGeneration.load();
    processor.setStateInformation (data, (int) size);
    const bool accepted = processor.getStatusMessage().isEmpty();

    // A restore is one change of two increments, or none at all.
    require (processor.parameterGeneration.load() - generation == (accepted ? 2u : 0u));

    if (! accepted)
    {
        require (liveValues (processor) == before);
        return 0;
    }

    for (int i = 0; i < suvel::numParameters; ++i)
        require (std::isfinite (processor.getParameterValue (i)));

    // Whatever was accepted survives its own round trip unchanged.
    const auto restored = liveValues (processor);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    require (processor.getStatusMessage().isEmpty());
    require (liveValues (processor) == restored);
    return 0;
}
