#include "CaptureModelFactory.h"

#include "LstmModel.h"
#include "WaveNetModel.h"

namespace suvel
{

const CaptureDescription& captureForSize (const CaptureDescription& description, double size) noexcept
{
    if (description.architecture != CaptureArchitecture::container || description.submodels.empty())
        return description;

    for (const auto& submodel : description.submodels)
        if (size < submodel.maxValue)
            return *submodel.description;

    return *description.submodels.back().description;
}

std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description, double size)
{
    const auto& chosen = captureForSize (description, size);
    switch (chosen.architecture)
    {
        case CaptureArchitecture::waveNet: return std::make_unique<WaveNetModel> (chosen);
        case CaptureArchitecture::lstm:    return std::make_unique<LstmModel> (chosen);
        case CaptureArchitecture::container: break; // the reader refuses containers inside containers
    }

    return {};
}

std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description)
{
    return createCaptureModel (description, 1.0);
}

} // namespace suvel
