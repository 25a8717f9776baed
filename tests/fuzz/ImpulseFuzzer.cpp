// Feeds arbitrary bytes to the impulse response reader, as the bytes of a file the user chose.

#include "engine/impulse/ImpulseKernel.h"
#include "engine/impulse/ImpulseResponseReader.h"
#include "tests/fuzz/FuzzHarness.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using suvel::fuzz::require;

    // What a slot held before: a refused file must leave it exactly so.
    suvel::ImpulseResponse response;
    // One channel of three samples with a single non-zero sample at index 1, so a refused read
    // that touched any of these fields fails one of the checks below.
    response.samples.setSize (1, 3);
    response.samples.clear();
    response.samples.setSample (0, 1, 0.5f);
    response.sampleRate = 44100.0;
    response.name = "before";

    const auto result = suvel::readImpulseResponse (data, size, "input", response);
    // Every outcome, success included, must have a non-empty description.
    require (suvel::describeImpulseResponseRead (result, "input").isNotEmpty());

    if (result != suvel::ImpulseResponseRead::ok)
    {
        require (response.name == "before" && response.sampleRate == 44100.0);
        require (response.samples.getNumChannels() == 1 && response.samples.getNumSamples() == 3);
        require (response.samples.getSample (0, 1) == 0.5f);
        return 0;
    }

    const int channels = response.samples.getNumChannels();
    const int length = response.samples.getNumSamples();
    // The name is the one passed in, not anything taken from the bytes.
    require (response.name == "input");
    require (channels == 1 || channels == 2);
    require (length > 0);
    require (std::isfinite (response.sampleRate) && response.sampleRate > 0.0);
    // Length is bounded by rate times the limit in seconds, so at 48000 Hz each second of the
    // limit allows 48000 samples.
    require ((double) length <= suvel::maxImpulseResponseSeconds * response.sampleRate);

    bool anySound = false;
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < length; ++i)
        {
            const float v = response.samples.getSample (c, i);
            require (std::isfinite (v));
            anySound = anySound || v != 0.0f;
        }
    }

    // An accepted response must hold at least one non-zero sample.
    require (anySound);
    return 0;
}
