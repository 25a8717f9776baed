/*
 * Turns a checked capture description into a playable CaptureModel. captureForSize first narrows a
 * container to one of its sizes, then createCaptureModel switches on that description's
 * architecture; a sequence recursively builds each model of its chain and wraps them in a
 * SequentialModel. captureLevels gives the file's levels and fills any level a container omits
 * from the size that plays. A null pointer means some part could not be built.
 */
#include "CaptureModelFactory.h"

#include "ConvNetModel.h"
#include "LinearModel.h"
#include "LstmModel.h"
#include "SequentialModel.h"
#include "WaveNetModel.h"

namespace suvel
{

const CaptureDescription& captureForSize (const CaptureDescription& description, double size) noexcept
{
    // Anything but a non-empty container has a single size and plays as itself.
    if (description.architecture != CaptureArchitecture::container || description.submodels.empty())
        return description;

    // The reader keeps maxValue strictly rising, so the first size above `size` is the right one;
    // maxValues 0.3, 0.7, 1.0 with size 0.5 pick the second.
    for (const auto& submodel : description.submodels)
        if (size < submodel.maxValue)
            return *submodel.description;

    // A size at or beyond every maxValue, such as 1.0 when the last is 1.0, falls to the largest.
    return *description.submodels.back().description;
}

std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description, double size)
{
    const auto& chosen = captureForSize (description, size);
    switch (chosen.architecture)
    {
        case CaptureArchitecture::waveNet: return std::make_unique<WaveNetModel> (chosen);
        case CaptureArchitecture::lstm:    return std::make_unique<LstmModel> (chosen);
        case CaptureArchitecture::linear:  return std::make_unique<LinearModel> (chosen);
        case CaptureArchitecture::convNet: return std::make_unique<ConvNetModel> (chosen);
        case CaptureArchitecture::sequence:
        {
            std::vector<std::unique_ptr<CaptureModel>> models;
            for (const auto& model : chosen.chain)
            {
                // Every model in the chain gets the same size, so a container inside a sequence
                // picks its size by it too; one model that fails fails the whole sequence.
                models.push_back (createCaptureModel (*model, size));
                if (models.back() == nullptr)
                    return {};
            }
            return std::make_unique<SequentialModel> (std::move (models));
        }
        case CaptureArchitecture::container: break; // the reader refuses containers inside containers
    }

    return {};
}

std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description)
{
    // The reader requires the largest maxValue to be at least 1, so 1.0 never lies below it and
    // the largest size plays.
    return createCaptureModel (description, 1.0);
}

CaptureLevels captureLevels (const CaptureDescription& description, double size) noexcept
{
    CaptureLevels levels { description.loudness, description.inputLevelDbu, description.outputLevelDbu };
    if (description.architecture != CaptureArchitecture::container || description.submodels.empty())
        return levels;

    // Files that keep the levels with each size only: the playing size's, where the file says none.
    const auto played = captureLevels (captureForSize (description, size), size);
    // Each pair points at one level of the container and the same level of the played size; only
    // the container's absent levels are filled.
    for (auto [own, fallback] : { std::make_pair (&levels.loudness, &played.loudness), std::make_pair (&levels.inputLevelDbu, &played.inputLevelDbu),
                                  std::make_pair (&levels.outputLevelDbu, &played.outputLevelDbu) })
        if (! own->has_value())
            *own = *fallback;
    return levels;
}

} // namespace suvel
