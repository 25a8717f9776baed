#include "CaptureModelFactory.h"

#include "LstmModel.h"
#include "WaveNetModel.h"

namespace suvel
{

std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description)
{
    switch (description.architecture)
    {
        case CaptureArchitecture::waveNet: return std::make_unique<WaveNetModel> (description);
        case CaptureArchitecture::lstm:    return std::make_unique<LstmModel> (description);
    }

    return {};
}

} // namespace suvel
