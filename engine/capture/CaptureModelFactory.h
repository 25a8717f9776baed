#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"

#include <memory>

namespace suvel
{

/** The model that plays a checked description; prepare it before processing. A container plays
    its largest size. */
std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description);

/** The same with a container's size chosen: the first whose maxValue lies above `size` (0 to 1),
    else the largest. Other captures have one size. */
std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description, double size);

/** The description that plays at `size`: a container's chosen size, or the capture itself. */
const CaptureDescription& captureForSize (const CaptureDescription& description, double size) noexcept;

} // namespace suvel
