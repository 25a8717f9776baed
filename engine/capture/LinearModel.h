#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"
#include "FirKernels.h"
#include "FrameHistory.h"

#include <vector>

namespace suvel
{

/** A Linear capture: one finite impulse response (the first tap on the current sample) and a
    constant bias, summed directly, so that it adds no latency. */
class LinearModel final : public CaptureModel
{
public:
    /** The description must have come from the reader (its weight count matches). */
    explicit LinearModel (const CaptureDescription& description);

    void process (const float* input, float* output, int numSamples) noexcept override;
    /** Its all-zero start already is what silence leaves. */
    int prewarmSamples() const override { return 0; }
    /** After another model, the response must fill with that model's silent output first. */
    int chainWarmSamples() const override { return (int) taps.size(); }

private:
    void allocate (int maxBlockSize) override;
    void restoreInitialState() override { history.clear(); }

    std::vector<float> taps, sums;
    float bias = 0.0f;
    FrameHistory history;
    capturekernels::FirFunction fir = nullptr;
};

} // namespace suvel
