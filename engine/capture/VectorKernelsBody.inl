// The kernels, written once for any vector unit. VectorKernels.cpp includes this once per unit,
// inside a namespace of its own, after defining `Simd` (the unit's operations),
// SUVEL_KERNEL_TARGET (the attribute that lets the compiler use the unit's instructions) and
// SUVEL_KERNEL_LAYER_PASSES (whether the fused layer passes are wanted).

using Reg = Simd::Reg;

constexpr float tangentLimit = 7.90531110763549805f;

/** tanh as x P(x^2) / Q(x^2), a minimax rational of degrees 13 and 6, for x within
    +-tangentLimit; there it stays within +-1 and at the limits is +-1 within a float step. */
SUVEL_KERNEL_TARGET inline Reg tangentWithinLimit (Reg x) noexcept
{
    const Reg square = Simd::mul (x, x);

    Reg p = Simd::set1 (-2.76076847742355e-16f);
    p = Simd::mulAdd (p, square, Simd::set1 (2.00018790482477e-13f));
    p = Simd::mulAdd (p, square, Simd::set1 (-8.60467152213735e-11f));
    p = Simd::mulAdd (p, square, Simd::set1 (5.12229709037114e-08f));
    p = Simd::mulAdd (p, square, Simd::set1 (1.48572235717979e-05f));
    p = Simd::mulAdd (p, square, Simd::set1 (6.37261928875436e-04f));
    p = Simd::mulAdd (p, square, Simd::set1 (4.89352455891786e-03f));
    p = Simd::mul (p, x);

    Reg q = Simd::set1 (1.19825839466702e-06f);
    q = Simd::mulAdd (q, square, Simd::set1 (1.18534705686654e-04f));
    q = Simd::mulAdd (q, square, Simd::set1 (2.26843463243900e-03f));
    q = Simd::mulAdd (q, square, Simd::set1 (4.89352518554385e-03f));
    return Simd::div (p, q);
}

SUVEL_KERNEL_TARGET inline Reg clampedToTangentLimit (Reg x) noexcept
{
    return Simd::min (Simd::max (x, Simd::set1 (-tangentLimit)), Simd::set1 (tangentLimit));
}

/** tanh: the rational within the limits, and +-1 beyond, where tanh is within a few float steps
    of it; no exponential, no branch. */
SUVEL_KERNEL_TARGET inline Reg hyperbolicTangent (Reg input) noexcept
{
    const Reg beyond = Simd::greater (Simd::magnitude (input), Simd::set1 (tangentLimit));
    return Simd::select (beyond, Simd::unitWithSignOf (input), tangentWithinLimit (clampedToTangentLimit (input)));
}

/** The same rational function clamped to the limits, its polynomials evaluated in a shallower
    order (Estrin's): a few more operations, but fewer that wait for each other, for a recurrence
    that waits for it. Without tanh's exact +-1 beyond the limits, which costs a fifth of it, the
    result there is within a float step of it. */
SUVEL_KERNEL_TARGET inline Reg hyperbolicTangentSoon (Reg input) noexcept
{
    const Reg x = clampedToTangentLimit (input);
    const Reg s = Simd::mul (x, x);
    const Reg s2 = Simd::mul (s, s);
    const Reg s4 = Simd::mul (s2, s2);

    const Reg p01 = Simd::mulAdd (Simd::set1 (6.37261928875436e-04f), s, Simd::set1 (4.89352455891786e-03f));
    const Reg p23 = Simd::mulAdd (Simd::set1 (5.12229709037114e-08f), s, Simd::set1 (1.48572235717979e-05f));
    const Reg p45 = Simd::mulAdd (Simd::set1 (2.00018790482477e-13f), s, Simd::set1 (-8.60467152213735e-11f));
    const Reg p456 = Simd::mulAdd (Simd::set1 (-2.76076847742355e-16f), s2, p45);
    const Reg p = Simd::mul (Simd::mulAdd (p456, s4, Simd::mulAdd (p23, s2, p01)), x);

    const Reg q01 = Simd::mulAdd (Simd::set1 (2.26843463243900e-03f), s, Simd::set1 (4.89352518554385e-03f));
    const Reg q23 = Simd::mulAdd (Simd::set1 (1.19825839466702e-06f), s, Simd::set1 (1.18534705686654e-04f));
    const Reg q = Simd::mulAdd (q23, s2, q01);

    return Simd::div (p, q);
}

SUVEL_KERNEL_TARGET void squash (float* values, const float* scale, const float* offset, int count) noexcept
{
    for (int i = 0; i < count; i += Simd::width)
    {
        const Reg s = Simd::load (scale + i);
        Simd::store (values + i, Simd::mulAdd (hyperbolicTangentSoon (Simd::mul (Simd::load (values + i), s)), s, Simd::load (offset + i)));
    }
}

/** Even and odd columns go to two sums, which halves the chain of dependent multiply-adds the
    recurrence waits for. */
template <int vectors>
SUVEL_KERNEL_TARGET inline void matrixVectorRows (const float* matrix, const float* vector, const float* initial, float* out, int columns,
                                                  int rows) noexcept
{
    Reg even[vectors], odd[vectors];
#pragma GCC unroll 8
    for (int j = 0; j < vectors; ++j)
    {
        even[j] = Simd::load (initial + Simd::width * j);
        odd[j] = Simd::set1 (0.0f);
    }

    int c = 0;
    for (; c + 2 <= columns; c += 2, matrix += 2 * rows)
    {
        const Reg first = Simd::set1 (vector[c]), second = Simd::set1 (vector[c + 1]);
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
        {
            even[j] = Simd::mulAdd (Simd::load (matrix + Simd::width * j), first, even[j]);
            odd[j] = Simd::mulAdd (Simd::load (matrix + rows + Simd::width * j), second, odd[j]);
        }
    }
    if (c < columns)
    {
        const Reg last = Simd::set1 (vector[c]);
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
            even[j] = Simd::mulAdd (Simd::load (matrix + Simd::width * j), last, even[j]);
    }

#pragma GCC unroll 8
    for (int j = 0; j < vectors; ++j)
        Simd::store (out + Simd::width * j, Simd::add (even[j], odd[j]));
}

/** Six vectors of rows at a time, their sums in registers across every column, then the rest. */
SUVEL_KERNEL_TARGET void matrixVectorInPasses (const float* matrix, const float* vector, const float* initial, float* out, int columns,
                                               int rows) noexcept
{
    constexpr int step = 6 * Simd::width;
    int r = 0;
    for (; r + step <= rows; r += step)
        matrixVectorRows<6> (matrix + r, vector, initial + r, out + r, columns, rows);

    switch ((rows - r) / Simd::width)
    {
        case 1: return matrixVectorRows<1> (matrix + r, vector, initial + r, out + r, columns, rows);
        case 2: return matrixVectorRows<2> (matrix + r, vector, initial + r, out + r, columns, rows);
        case 3: return matrixVectorRows<3> (matrix + r, vector, initial + r, out + r, columns, rows);
        case 4: return matrixVectorRows<4> (matrix + r, vector, initial + r, out + r, columns, rows);
        case 5: return matrixVectorRows<5> (matrix + r, vector, initial + r, out + r, columns, rows);
        default: break;
    }
}

/** The products of one or two vectors of rows, the most frequent in a small capture's layers,
    take the shortest way in. */
SUVEL_KERNEL_TARGET void matrixVector (const float* matrix, const float* vector, const float* initial, float* out, int columns,
                                       int rows) noexcept
{
    if (rows == Simd::width)
        return matrixVectorRows<1> (matrix, vector, initial, out, columns, rows);
    if (rows == 2 * Simd::width)
        return matrixVectorRows<2> (matrix, vector, initial, out, columns, rows);
    matrixVectorInPasses (matrix, vector, initial, out, columns, rows);
}

/** `frames` frames from t on of `vectors` vectors of rows from r on: the weights of a column
    loaded once for every frame, the frames' sums independent of each other. */
template <int vectors, int frames>
SUVEL_KERNEL_TARGET inline void frameProductTile (const FrameProduct& pass, int r, int t) noexcept
{
    constexpr int width = Simd::width;
    Reg sum[frames][vectors];
#pragma GCC unroll 8
    for (int f = 0; f < frames; ++f)
    {
        const float* initial = pass.initial + (size_t) (t + f) * (size_t) pass.initialStride + (size_t) r;
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
            sum[f][j] = Simd::load (initial + width * j);
    }

    const float* column = pass.matrix + r;
    const float* input = pass.input + (size_t) t * (size_t) pass.inputStride;
    for (int c = 0; c < pass.columns; ++c, column += pass.rows)
    {
        Reg weight[vectors];
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
            weight[j] = Simd::load (column + width * j);
#pragma GCC unroll 8
        for (int f = 0; f < frames; ++f)
        {
            const Reg value = Simd::set1 (input[(size_t) f * (size_t) pass.inputStride + (size_t) c]);
#pragma GCC unroll 8
            for (int j = 0; j < vectors; ++j)
                sum[f][j] = Simd::mulAdd (weight[j], value, sum[f][j]);
        }
    }

#pragma GCC unroll 8
    for (int f = 0; f < frames; ++f)
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
            Simd::store (pass.output + (size_t) (t + f) * (size_t) pass.outputStride + (size_t) r + width * j, sum[f][j]);
}

/** Frames a tile: enough independent sums to hide the multiply-add latency, few enough to keep
    them, the column's weights and the frame's value in the sixteen vector registers. */
constexpr int framesPerTile (int vectors) noexcept { return vectors == 1 ? 8 : vectors == 2 ? 4 : vectors == 3 ? 3 : 2; }

template <int vectors>
SUVEL_KERNEL_TARGET inline void frameProductRows (const FrameProduct& pass, int r) noexcept
{
    constexpr int step = framesPerTile (vectors);
    int t = 0;
    for (; t + step <= pass.numFrames; t += step)
        frameProductTile<vectors, step> (pass, r, t);
    for (; t < pass.numFrames; ++t)
        frameProductTile<vectors, 1> (pass, r, t);
}

/** Four vectors of rows at a time across the block, then the rest. */
SUVEL_KERNEL_TARGET void frameProduct (const FrameProduct& pass) noexcept
{
    constexpr int width = Simd::width;
    int r = 0;
    for (; r + 4 * width <= pass.rows; r += 4 * width)
        frameProductRows<4> (pass, r);

    switch ((pass.rows - r) / width)
    {
        case 1: return frameProductRows<1> (pass, r);
        case 2: return frameProductRows<2> (pass, r);
        case 3: return frameProductRows<3> (pass, r);
        default: break;
    }
}

/** The gates' products in a buffer, every gate squashed in one pass, then the states: no tanh
    waits for another until the cell's, and those of the cell's lanes are independent too. The
    sigmoid is 0.5 + 0.5 tanh (x / 2), its rows already halved. */
SUVEL_KERNEL_TARGET void lstmStep (const LstmStep& pass) noexcept
{
    alignas (32) float gates[4 * 64];
    const int stride = pass.gateStride;
    matrixVector (pass.weights, pass.column, pass.bias, gates, pass.inputs + pass.hiddenSize, 4 * stride);

    const Reg half = Simd::set1 (0.5f);
    for (int j = 0; j < 2 * stride; j += Simd::width)
        Simd::store (gates + j, Simd::mulAdd (hyperbolicTangentSoon (Simd::load (gates + j)), half, half));
    for (int j = 2 * stride; j < 3 * stride; j += Simd::width)
        Simd::store (gates + j, hyperbolicTangentSoon (Simd::load (gates + j)));
    for (int j = 3 * stride; j < 4 * stride; j += Simd::width)
        Simd::store (gates + j, Simd::mulAdd (hyperbolicTangentSoon (Simd::load (gates + j)), half, half));

    float* hidden = pass.column + pass.inputs;
    for (int j = 0; j < stride; j += Simd::width)
    {
        const Reg in = Simd::load (gates + j), forget = Simd::load (gates + stride + j);
        const Reg candidate = Simd::load (gates + 2 * stride + j), out = Simd::load (gates + 3 * stride + j);
        const Reg cell = Simd::mulAdd (forget, Simd::load (pass.cell + j), Simd::mul (in, candidate));
        Simd::store (pass.cell + j, cell);
        Simd::store (hidden + j, Simd::mul (out, hyperbolicTangentSoon (cell)));
    }
}

// The fused layer passes, for the vector units only: the general path plays the layers where
// there are none.
#if SUVEL_KERNEL_LAYER_PASSES

template <int kind>
SUVEL_KERNEL_TARGET inline Reg activate (Reg z, Reg slope) noexcept
{
    using Kind = CaptureActivation::Kind;
    if constexpr (kind == (int) Kind::tanh)
        return hyperbolicTangent (z);
    else if constexpr (kind == (int) Kind::relu)
        return Simd::max (z, Simd::set1 (0.0f));
    else if constexpr (kind == (int) Kind::leakyRelu)
        return Simd::select (Simd::greater (z, Simd::set1 (0.0f)), z, Simd::mul (slope, z));
    else
        return Simd::min (Simd::max (z, Simd::set1 (-1.0f)), Simd::set1 (1.0f));
}

/** `frames` frames from t on, each frame's sums made in the same order whatever `frames` is,
    so that the result does not depend on how a block is cut. */
template <int vectors, int frames, int kind>
SUVEL_KERNEL_TARGET inline void layerFrames (const LayerPass& pass, int t) noexcept
{
    constexpr int width = Simd::width;
    const int channels = pass.channels, stride = pass.stride, kernel = pass.kernelSize;
    Reg sum[frames][vectors];

#pragma GCC unroll 8
    for (int f = 0; f < frames; ++f)
    {
        const float* condition = pass.condition + (size_t) (t + f) * (size_t) pass.conditionStride;
        Reg x = Simd::set1 (condition[0]);
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
            sum[f][j] = Simd::mulAdd (Simd::load (pass.mixin + width * j), x, Simd::load (pass.convBias + width * j));

        for (int i = 1; i < pass.conditionSize; ++i)
        {
            x = Simd::set1 (condition[i]);
#pragma GCC unroll 8
            for (int j = 0; j < vectors; ++j)
                sum[f][j] = Simd::mulAdd (Simd::load (pass.mixin + (size_t) i * (size_t) stride + width * j), x, sum[f][j]);
        }
    }

    for (int tap = 0; tap < kernel; ++tap)
    {
        const float* source = pass.input + (std::ptrdiff_t) (t - pass.dilation * (kernel - 1 - tap)) * stride;
        const float* column = pass.conv + (size_t) tap * (size_t) channels * (size_t) stride;
        for (int i = 0; i < channels; ++i, column += stride)
        {
            Reg weight[vectors];
#pragma GCC unroll 8
            for (int j = 0; j < vectors; ++j)
                weight[j] = Simd::load (column + width * j);
#pragma GCC unroll 8
            for (int f = 0; f < frames; ++f)
            {
                const Reg value = Simd::set1 (source[f * stride + i]);
#pragma GCC unroll 8
                for (int j = 0; j < vectors; ++j)
                    sum[f][j] = Simd::mulAdd (weight[j], value, sum[f][j]);
            }
        }
    }

    alignas (32) float activated[frames][vectors * width];
    const Reg slope = Simd::set1 (pass.slope);
#pragma GCC unroll 8
    for (int f = 0; f < frames; ++f)
    {
        float* head = pass.headSum + (size_t) (t + f) * (size_t) stride;
        const float* current = pass.input + (size_t) (t + f) * (size_t) stride;
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
        {
            const Reg a = activate<kind> (sum[f][j], slope);
            Simd::store (activated[f] + width * j, a);
            Simd::store (head + width * j, Simd::add (Simd::load (head + width * j), a));
            sum[f][j] = Simd::add (Simd::load (current + width * j), Simd::load (pass.residualBias + width * j));
        }
    }

    const float* column = pass.residual;
    for (int i = 0; i < channels; ++i, column += stride)
    {
        Reg weight[vectors];
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
            weight[j] = Simd::load (column + width * j);
#pragma GCC unroll 8
        for (int f = 0; f < frames; ++f)
        {
            const Reg value = Simd::set1 (activated[f][i]);
#pragma GCC unroll 8
            for (int j = 0; j < vectors; ++j)
                sum[f][j] = Simd::mulAdd (weight[j], value, sum[f][j]);
        }
    }

#pragma GCC unroll 8
    for (int f = 0; f < frames; ++f)
#pragma GCC unroll 8
        for (int j = 0; j < vectors; ++j)
            Simd::store (pass.output + (size_t) (t + f) * (size_t) stride + width * j, sum[f][j]);
}

/** Frames a step: enough independent sums to hide the multiply-add latency, few enough to stay
    in the sixteen vector registers. */
constexpr int framesPerStep (int vectors) noexcept { return vectors == 1 ? 8 : vectors == 2 ? 4 : vectors <= 4 ? 2 : 1; }

template <int vectors, int kind>
SUVEL_KERNEL_TARGET void layerBlock (const LayerPass& pass) noexcept
{
    constexpr int step = framesPerStep (vectors);
    int t = 0;
    for (; t + step <= pass.numSamples; t += step)
        layerFrames<vectors, step, kind> (pass, t);
    for (; t < pass.numSamples; ++t)
        layerFrames<vectors, 1, kind> (pass, t);
}

template <int vectors>
LayerFunction layerFunctionFor (CaptureActivation::Kind kind) noexcept
{
    using Kind = CaptureActivation::Kind;
    switch (kind)
    {
        case Kind::tanh:      return &layerBlock<vectors, (int) Kind::tanh>;
        case Kind::relu:      return &layerBlock<vectors, (int) Kind::relu>;
        case Kind::leakyRelu: return &layerBlock<vectors, (int) Kind::leakyRelu>;
        case Kind::hardTanh:  return &layerBlock<vectors, (int) Kind::hardTanh>;
        case Kind::sigmoid:
        case Kind::silu:
        case Kind::hardSwish:
        case Kind::softSign:
        case Kind::fastTanh:
        case Kind::prelu:
        case Kind::leakyHardTanh:
            break;
    }
    return nullptr;
}

/** Up to 32 channels. */
LayerFunction layerFunction (int channels, CaptureActivation::Kind kind) noexcept
{
    constexpr int width = Simd::width;
    switch ((paddedFrame (channels) + width - 1) / width)
    {
        case 1: return layerFunctionFor<1> (kind);
        case 2: return layerFunctionFor<2> (kind);
        case 3: return layerFunctionFor<3> (kind);
        case 4: return layerFunctionFor<4> (kind);
        case 5: if constexpr (width < 8) return layerFunctionFor<5> (kind); else break;
        case 6: if constexpr (width < 8) return layerFunctionFor<6> (kind); else break;
        case 7: if constexpr (width < 8) return layerFunctionFor<7> (kind); else break;
        case 8: if constexpr (width < 8) return layerFunctionFor<8> (kind); else break;
        default: break;
    }
    return nullptr;
}

#endif
