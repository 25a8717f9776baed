#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"

#include <memory>

namespace suvel
{

/** The model that plays a checked description; prepare it before processing. */
std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description);

} // namespace suvel
