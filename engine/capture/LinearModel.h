#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"
#include "engine/impulse/ImpulseConvolver.h"

#include <vector>

namespace suvel
{

/** A Linear capture: one finite impulse response (the first tap on the current sample) and a
    constant bias, played by the cabinet's latency-free partitioned convolution, so that it adds
    no latency and a long response costs little more than a short one. */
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
    void restoreInitialState() override { convolver.reset(); }

    std::vector<float> taps;
    float bias = 0.0f;
    bool wideVectors = false;
    ImpulseConvolver convolver;
};

} // namespace suvel
