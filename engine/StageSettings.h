#pragma once

#include "engine/SliceValues.h"
#include "engine/stages/AmplifierStage.h"
#include "engine/stages/CabinetStage.h"
#include "engine/stages/ChorusStage.h"
#include "engine/stages/DelayStage.h"
#include "engine/stages/InputStage.h"
#include "engine/stages/ModulationStage.h"
#include "engine/stages/OutputStage.h"
#include "engine/stages/ReverbStage.h"

namespace suvel
{

/** What each stage of the chain is given for a slice, read from the slice's parameter values: the
    one place that knows which parameter drives which setting. */
InputStage::Settings inputSettings (const SliceValues& values) noexcept;
AmplifierStage::Settings amplifierSettings (const SliceValues& values) noexcept;
CabinetStage::Settings cabinetSettings (const SliceValues& values) noexcept;
ChorusStage::Settings chorusSettings (const SliceValues& values) noexcept;
ModulationStage::Settings modulationSettings (const SliceValues& values) noexcept;
DelayStage::Settings delaySettings (const SliceValues& values) noexcept;
ReverbStage::Settings reverbSettings (const SliceValues& values) noexcept;

/** dryLeft and dryRight: the slice's raw input, aligned with the chain (the dry side of the mix). */
OutputStage::Settings outputSettings (const SliceValues& values, const float* dryLeft, const float* dryRight) noexcept;

} // namespace suvel
