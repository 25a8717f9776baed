#pragma once

#include "CaptureActivation.h"

#include "engine/dsp/VectorPath.h"

namespace suvel::capturekernels
{

/** Frames of a fused layer are kept padded to eight floats, the wide vector unit's width (and
    two of the baseline unit's); the padding stays zero. */
constexpr int paddedFrame (int count) noexcept { return (count + 7) & ~7; }

/** One WaveNet layer over a block, in one pass a few frames at a time: the dilated convolution
    with its bias and input mixin, the activation, the activations added to the head sum, and
    the residual 1x1 with its bias written as the next layer's input. Matrices are input-major,
    each column `stride` floats ([tap][in][out] for the convolution, [in][out] for the 1x1). */
struct LayerPass
{
    const float* conv = nullptr;
    const float* convBias = nullptr;
    const float* mixin = nullptr;     // [condition][out]
    const float* residual = nullptr;
    const float* residualBias = nullptr;
    const float* input = nullptr;     // the block's first input frame; the look-back lies before it
    const float* condition = nullptr; // conditionSize values a frame, conditionStride apart
    float* headSum = nullptr;         // the block's frames, added to
    float* output = nullptr;          // the block's frames, written
    int channels = 0, stride = 0, kernelSize = 0, dilation = 1, numSamples = 0;
    int conditionSize = 1, conditionStride = 1;
    float slope = 0.0f; // of a leaky ReLU
};

using LayerFunction = void (*) (const LayerPass&) noexcept;

/** The fused pass for layers of this shape, or nullptr where only the general path plays them
    (gated layers, wider than 32 channels, other activations). Uses the wide vector unit (AVX2
    with FMA) while wideVectorsInUse(). */
LayerFunction findLayerFunction (int channels, bool gated, CaptureActivation::Kind activation) noexcept;

/** values[i] = tanh (values[i] * scale[i]) * scale[i] + offset[i] for a count that is a multiple
    of eight: an LSTM's gates in one pass, the sigmoid ones as 0.5 + 0.5 tanh (x / 2). */
using SquashFunction = void (*) (float* values, const float* scale, const float* offset, int count) noexcept;

/** The squash for this processor (see wideVectorsInUse). */
SquashFunction findSquashFunction() noexcept;

/** out[r] = initial[r] + sum over c of matrix[c * rows + r] * vector[c], for `rows` a multiple
    of eight: an LSTM's gates from its bias, input and state. */
using MatrixVectorFunction = void (*) (const float* matrix, const float* vector, const float* initial, float* out, int columns,
                                       int rows) noexcept;

/** The product for this processor (see wideVectorsInUse). */
MatrixVectorFunction findMatrixVectorFunction() noexcept;

/** A matrix times each frame of a block: output[t][r] = initial[t][r] + sum over c of
    matrix[c * rows + r] * input[t][c], for `rows` a multiple of eight. Frames lie `inputStride`,
    `initialStride` and `outputStride` floats apart; an initial stride of zero gives every frame
    the same initial values, and the initial frames may be the output's own. Each frame's sum is
    made in the same order however many frames are given, so that a block's result does not
    depend on how it is cut. */
struct FrameProduct
{
    const float* matrix = nullptr;
    const float* input = nullptr;
    const float* initial = nullptr;
    float* output = nullptr;
    int columns = 0, rows = 0, inputStride = 0, initialStride = 0, outputStride = 0, numFrames = 0;
};

using FrameProductFunction = void (*) (const FrameProduct&) noexcept;

/** The block product for this processor (see allowWideVectors). */
FrameProductFunction findFrameProductFunction() noexcept;

/** One step of an LSTM cell: the four gates (input, forget, cell, output; each `gateStride`
    rows, see lstmGateStride, the rows past `hiddenSize` zero) from the bias and the product of
    the weights ([column][row]) with the column (the `inputs` input values, then the hidden
    state), squashed, the sigmoid gates' weights and bias given halved (which is exact) to save
    the sigmoid's halving of its argument; then the cell state updated and the hidden state after the inputs in the
    column replaced. The cell state and the column's hidden part are `gateStride` floats, their
    padding zero. */
struct LstmStep
{
    const float* weights = nullptr;
    const float* bias = nullptr;
    float* column = nullptr;
    float* cell = nullptr;
    int inputs = 1, hiddenSize = 1, gateStride = 8;
};

using LstmFunction = void (*) (const LstmStep&) noexcept;

/** The LSTM step for this processor (see wideVectorsInUse). */
LstmFunction findLstmFunction() noexcept;

/** The rows each gate is padded to for the step findLstmFunction gives now: a whole number of
    its vectors, so that a small cell is not padded to twice its size on the baseline unit. */
int lstmGateStride (int hiddenSize) noexcept;

/** The kernels in plain float arithmetic, a value at a time: the twins the vector forms are
    checked against, and the forms used where there is no vector unit. */
namespace scalar
{
void squash (float* values, const float* scale, const float* offset, int count) noexcept;
void matrixVector (const float* matrix, const float* vector, const float* initial, float* out, int columns, int rows) noexcept;
void lstmStep (const LstmStep& pass) noexcept;
void frameProduct (const FrameProduct& pass) noexcept;
} // namespace scalar

} // namespace suvel::capturekernels
