#pragma once

#include "CaptureDescription.h"
#include "CaptureModel.h"

#include <memory>
#include <vector>

namespace suvel
{

/** A sequence of captures, each one's output the next one's input, pre-warmed as a whole: the
    silence enters the first, so that every later one settles on what the ones before it give
    in silence. */
class SequentialModel final : public CaptureModel
{
public:
    /** `models`: the sequence's, in playing order, none of them null. */
    explicit SequentialModel (std::vector<std::unique_ptr<CaptureModel>> models);

    void process (const float* input, float* output, int numSamples) noexcept override;
    int prewarmSamples() const override;

private:
    void allocate (int maxBlockSize) override;
    void restoreInitialState() override;

    std::vector<std::unique_ptr<CaptureModel>> chain;
};

} // namespace suvel
