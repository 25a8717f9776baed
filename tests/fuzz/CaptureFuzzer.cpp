// Feeds arbitrary bytes to the capture reader, as the bytes of a capture file, and plays what it
// accepts: a description the reader passes must build a model that runs.

#include "engine/capture/CaptureModelFactory.h"
#include "engine/capture/CaptureReader.h"
#include "tests/fuzz/FuzzHarness.h"

#include <array>
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using suvel::fuzz::require;

    // What the amplifier held before: a refused file must leave it exactly so.
    suvel::CaptureDescription description;
    description.version = "before";
    description.weights = { 0.25f };

    juce::String status;
    const juce::MemoryBlock bytes (data, size);

    if (! suvel::readCaptureBytes (bytes, description, status))
    {
        require (status.isNotEmpty());
        require (description.version == "before");
        require (description.weights.size() == 1 && description.weights[0] == 0.25f);
        return 0;
    }

    // A container holds its weights in its sizes, a sequence in its models.
    if (description.architecture == suvel::CaptureArchitecture::container)
        require (description.weights.empty() && ! description.submodels.empty());
    else if (description.architecture == suvel::CaptureArchitecture::sequence)
        require (description.weights.empty() && ! description.chain.empty());
    else
        require (! description.weights.empty());
    require (description.weights.size() <= (size_t) suvel::captureLimits::maxWeights);

    for (auto w : description.weights)
        require (std::isfinite (w));

    auto model = suvel::createCaptureModel (description);
    require (model != nullptr);

    constexpr int blockSize = 32;
    model->prepare (blockSize);

    std::array<float, blockSize> input {}, output {};
    for (int i = 0; i < blockSize; ++i)
        input[(size_t) i] = 0.5f * (float) std::sin (0.2 * i);

    // A short block and a full one, the second in place.
    model->process (input.data(), output.data(), 7);
    model->process (input.data(), input.data(), blockSize);
    return 0;
}
