#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"

#include <memory>
#include <optional>

namespace suvel
{

/** The model that plays a checked description; prepare it before processing. A container plays
    its largest size. */
std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description);

/** The same with a container's size chosen: the first whose maxValue lies above `size` (0 to 1),
    else the largest. Other captures have one size. */
std::unique_ptr<CaptureModel> createCaptureModel (const CaptureDescription& description, double size);

/** The loudness (dB) and the input and output levels (dBu) that go with what plays. */
struct CaptureLevels
{
    std::optional<double> loudness, inputLevelDbu, outputLevelDbu;
};

/** A capture's levels: the file's own; for a container that does not give one, the one the size
    that plays at `size` gives. A sequence's are its own only: its models' levels are theirs, not
    the sequence's. */
CaptureLevels captureLevels (const CaptureDescription& description, double size = 1.0) noexcept;

/** The description that plays at `size`: a container's chosen size, or the capture itself. */
const CaptureDescription& captureForSize (const CaptureDescription& description, double size) noexcept;

} // namespace suvel
