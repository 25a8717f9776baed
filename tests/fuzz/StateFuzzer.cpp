// Feeds arbitrary bytes to the host state restore.

#include "tests/fuzz/FuzzHarness.h"

#include <array>
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using suvel::fuzz::require;
    auto& processor = *suvel::fuzz::harness().processor;

    const auto before = processor.getSound().getParameterValues();
    const auto generation = processor.getSound().getParameterGeneration();
    processor.setStateInformation (data, (int) size);
    processor.getSound().finishCapture(); // the capture part is read with its build: here, not later
    const bool accepted = processor.getLastStateRestore().loaded;

    // A restore is one change of two increments, or none at all.
    require (processor.getSound().getParameterGeneration() - generation == (accepted ? 2u : 0u));

    if (! accepted)
    {
        require (processor.getSound().getParameterValues() == before);
        return 0;
    }

    for (int i = 0; i < suvel::numParameters; ++i)
        require (std::isfinite (processor.getSound().getParameterValue (i)));

    // Whatever was accepted survives its own round trip unchanged.
    const auto restored = processor.getSound().getParameterValues();
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    require (processor.getLastStateRestore().loaded);
    require (processor.getSound().getParameterValues() == restored);
    return 0;
}
