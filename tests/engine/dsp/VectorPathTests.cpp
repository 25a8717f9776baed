/*
 * Checks that one process-wide switch moves three DSP stages between their two vector units: the
 * amplifier oversampler, the capture matrix-vector product and the direct convolver. Each stage is
 * a small function that builds fixed-seed noise input and runs the stage from scratch, so
 * rendering inside a ScopedWideVectors scope uses whichever unit that scope selected. For each
 * stage the test renders wide, then baseline, then wide again. The first two runs must differ, and
 * the two wide runs must match bit for bit.
 */
#include "ScopedWideVectors.h"
#include "WhiteNoise.h"
#include "engine/capture/VectorKernels.h"
#include "engine/dsp/ConvolutionKernels.h"
#include "engine/dsp/HalfBandOversampler.h"
#include "engine/dsp/VectorPath.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

/** Some output of one stage's vector code, chosen as the stage chooses it in use. */
struct VectorStage
{
    const char* name;
    // Rebuilds its input from fixed seeds on every call, so two calls under the same unit must
    // give equal output.
    std::function<std::vector<float>()> render;
};

std::vector<float> oversamplerOutput()
{
    const auto input = suvel::test::whiteNoise (256, 1.0f, 11u);
    suvel::HalfBandOversampler oversampler;
    oversampler.prepare (1, 256);
    std::vector<float> output (512);
    // Upsamples 256 input samples into 512 outputs, two per input sample.
    oversampler.upsample (0, input.data(), output.data(), 256);
    return output;
}

std::vector<float> captureProductOutput()
{
    constexpr int rows = 32, columns = 25;
    const auto matrix = suvel::test::whiteNoise (rows * columns, 1.0f, 12u), vector = suvel::test::whiteNoise (columns, 1.0f, 13u);
    const std::vector<float> initial (rows, 0.25f);
    std::vector<float> output (rows);
    // The function is looked up at the moment of this call, so the unit in force decides which
    // code runs. The matrix has 32 rows of 25 columns, and each row starts from 0.25.
    suvel::capturekernels::findMatrixVectorFunction() (matrix.data(), vector.data(), initial.data(), output.data(), columns, rows);
    return output;
}

std::vector<float> convolverOutput()
{
    constexpr int count = 64, taps = 48;
    // x holds count + taps = 112 samples, so the 64 outputs of the 48-tap filter have input to
    // read.
    const auto h = suvel::test::whiteNoise (taps, 1.0f, 14u), x = suvel::test::whiteNoise (count + taps, 1.0f, 15u);
    std::vector<float> output (count);
    suvel::convolutionkernels::WideLoops::find().directConvolution (h.data(), taps, x.data(), output.data(), count);
    return output;
}

const VectorStage vectorStages[] = {
    { "amplifier oversampler", oversamplerOutput },
    { "capture", captureProductOutput },
    { "impulse response convolver", convolverOutput },
};

// The one switch moves every stage between its two vector units: the fused AVX2 sums round
// differently from the SSE2 ones, so each stage's output changes with it, and comes back with it.
TEST (VectorPath, EveryStageFollowsTheOneSwitch)
{
    if (! suvel::wideVectorsAvailable())
        GTEST_SKIP() << "no AVX2 with FMA here";

    for (const auto& stage : vectorStages)
    {
        SCOPED_TRACE (stage.name);
        std::vector<float> wide, baseline, wideAgain;
        {
            const suvel::test::ScopedWideVectors unit (true);
            EXPECT_TRUE (suvel::wideVectorsInUse());
            wide = stage.render();
        }
        {
            const suvel::test::ScopedWideVectors unit (false);
            EXPECT_FALSE (suvel::wideVectorsInUse());
            baseline = stage.render();
        }
        {
            const suvel::test::ScopedWideVectors unit (true);
            wideAgain = stage.render();
        }
        EXPECT_NE (wide, baseline);
        EXPECT_EQ (wide, wideAgain);
    }
}

} // namespace
