#include "engine/capture/VectorKernels.h"

#include "ScopedWideVectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

namespace kernels = suvel::capturekernels;

/** The vector units this processor can play: the baseline one always, the wide one when present. */
std::vector<bool> vectorUnits()
{
    if (suvel::wideVectorsAvailable())
        return { false, true };
    return { false };
}

/** Each unit's kernel, and the unit's name for the failure messages. */
template <typename Find>
auto kernelFor (bool wide, Find find)
{
    const suvel::test::ScopedWideVectors unit (wide);
    return find();
}

std::vector<float> randomValues (std::mt19937& random, size_t count, float range)
{
    std::uniform_real_distribution<float> distribution (-range, range);
    std::vector<float> values (count);
    for (auto& value : values)
        value = distribution (random);
    return values;
}

/** The baseline unit rounds each operation as plain float arithmetic does, so it gives its scalar
    twin's result exactly; the wide unit's fused multiply-adds round once where the twin rounds
    twice. */
void expectSameAsTwin (const std::vector<float>& vector, const std::vector<float>& twin, bool wide, float tolerance,
                       const std::string& what)
{
    ASSERT_EQ (vector.size(), twin.size());
    for (size_t i = 0; i < vector.size(); ++i)
    {
        if (wide)
            ASSERT_NEAR (vector[i], twin[i], tolerance * std::max (1.0f, std::abs (twin[i]))) << what << ", value " << i << ", wide";
        else
            ASSERT_EQ (vector[i], twin[i]) << what << ", value " << i << ", baseline";
    }
}

// The LSTM's squash is tanh within float rounding on either vector unit, and the sigmoid as
// half of a tanh of half the value.
TEST (CaptureKernels, SquashIsTanhAndSigmoidWithinRounding)
{
    std::vector<float> values;
    for (double x = -20.0; x <= 20.0; x += 0.00041)
        values.push_back ((float) x);
    values.insert (values.end(), { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 88.0f, -88.0f, 1.0e6f, -1.0e6f, 0.625f, -0.625f });
    values.resize ((values.size() + 7) & ~(size_t) 7, 0.3f);

    for (bool wide : { true, false })
    {
        const auto squash = kernelFor (wide, kernels::findSquashFunction);

        for (bool sigmoid : { false, true })
        {
            const std::vector<float> scale (values.size(), sigmoid ? 0.5f : 1.0f), offset (values.size(), sigmoid ? 0.5f : 0.0f);
            auto result = values;
            squash (result.data(), scale.data(), offset.data(), (int) result.size());

            for (size_t i = 0; i < values.size(); ++i)
            {
                const double x = values[i];
                const double exact = sigmoid ? 1.0 / (1.0 + std::exp (-x)) : std::tanh (x);
                ASSERT_NEAR (result[i], exact, 4.0e-7) << (sigmoid ? "sigmoid (" : "tanh (") << x << ")" << (wide ? ", wide" : "");
                if (! sigmoid)
                {
                    ASSERT_LE (std::abs (result[i]), 1.0f);
                }
            }
        }
    }
}

// The gates' matrix-vector product gives the sums of the products, on either vector unit, for
// every count of rows the LSTM shapes pad to and in the padding nothing.
TEST (CaptureKernels, MatrixVectorProductSumsEveryColumn)
{
    for (bool wide : { true, false })
    {
        const auto product = kernelFor (wide, kernels::findMatrixVectorFunction);

        for (int rows : { 8, 16, 32, 56, 64, 96, 104, 256 })
            for (int columns : { 1, 2, 25, 128 })
            {
                std::vector<float> matrix ((size_t) (rows * columns)), vector ((size_t) columns), out ((size_t) rows);
                for (size_t i = 0; i < matrix.size(); ++i)
                    matrix[i] = std::sin (0.37f * (float) i);
                for (size_t i = 0; i < vector.size(); ++i)
                    vector[i] = std::cos (1.9f * (float) i);
                for (size_t i = 0; i < out.size(); ++i)
                    out[i] = 0.1f * (float) i;

                const auto initial = out;
                std::fill (out.begin(), out.end(), -5.0f);
                product (matrix.data(), vector.data(), initial.data(), out.data(), columns, rows);

                for (int r = 0; r < rows; ++r)
                {
                    double expected = 0.1 * r;
                    for (int c = 0; c < columns; ++c)
                        expected += (double) matrix[(size_t) (c * rows + r)] * vector[(size_t) c];
                    ASSERT_NEAR (out[(size_t) r], expected, 1.0e-4) << rows << " rows, " << columns << " columns, row " << r << (wide ? ", wide" : "");
                }
            }
    }
}

// The vector forms against their scalar twins on random data: every count of rows in whole
// vectors from one to several passes, odd counts of columns, and the odd lengths' padding.
TEST (CaptureKernels, MatrixVectorProductMatchesItsScalarTwin)
{
    std::mt19937 random (5);
    for (bool wide : vectorUnits())
    {
        const auto product = kernelFor (wide, kernels::findMatrixVectorFunction);
        for (int rows : { 8, 16, 24, 40, 48, 56, 104, 200 })
            for (int columns : { 1, 2, 3, 7, 17, 33 })
            {
                const auto matrix = randomValues (random, (size_t) (rows * columns), 1.0f);
                const auto vector = randomValues (random, (size_t) columns, 2.0f);
                const auto initial = randomValues (random, (size_t) rows, 0.5f);
                std::vector<float> out ((size_t) rows), twin ((size_t) rows);
                product (matrix.data(), vector.data(), initial.data(), out.data(), columns, rows);
                kernels::scalar::matrixVector (matrix.data(), vector.data(), initial.data(), twin.data(), columns, rows);
                expectSameAsTwin (out, twin, wide, 1.0e-5f, std::to_string (rows) + " rows, " + std::to_string (columns) + " columns");
            }
    }
}

/** A block of frames `stride` floats apart, `used` of them random, the rest a marker that must
    not be read into a sum. */
std::vector<float> randomFrames (std::mt19937& random, int frames, int used, int stride, float range)
{
    auto values = randomValues (random, (size_t) (frames * stride), range);
    for (int t = 0; t < frames; ++t)
        std::fill (values.begin() + t * stride + used, values.begin() + (t + 1) * stride, 1.0e30f);
    return values;
}

// The block product against a sum in double precision and against its scalar twin, for the
// shapes the layers give it: a few rows to several passes of them, one condition to many inputs,
// frames that are not a whole number of the kernel's groups, inputs with padding between frames,
// and one initial frame shared by every frame or one each; and the block cut anywhere gives the
// same bits as the frames one by one.
TEST (CaptureKernels, FrameProductSumsEveryFrameAlikeHoweverTheBlockIsCut)
{
    struct Case
    {
        int rows, columns, frames, inputStride;
        bool sharedInitial;
    };
    const Case cases[] = { { 8, 1, 1, 1, true },    { 8, 8, 13, 8, false },  { 16, 3, 64, 4, true },  { 24, 5, 7, 8, false },
                           { 32, 12, 9, 16, true }, { 40, 4, 30, 4, true },  { 56, 9, 17, 16, false }, { 136, 8, 11, 8, true },
                           { 8, 33, 5, 40, false }, { 64, 2, 64, 2, false } };

    std::mt19937 random (8);
    for (bool wide : vectorUnits())
    {
        const auto product = kernelFor (wide, kernels::findFrameProductFunction);
        for (const auto& c : cases)
        {
            const std::string what = std::to_string (c.rows) + " rows, " + std::to_string (c.columns) + " columns, " + std::to_string (c.frames) + " frames";
            const auto matrix = randomValues (random, (size_t) (c.rows * c.columns), 1.0f);
            const auto input = randomFrames (random, c.frames, c.columns, c.inputStride, 2.0f);
            const auto initial = randomValues (random, (size_t) (c.rows * (c.sharedInitial ? 1 : c.frames)), 0.5f);
            const int initialStride = c.sharedInitial ? 0 : c.rows, outputStride = c.rows + 8;

            kernels::FrameProduct pass;
            pass.matrix = matrix.data();
            pass.input = input.data();
            pass.initial = initial.data();
            pass.columns = c.columns;
            pass.rows = c.rows;
            pass.inputStride = c.inputStride;
            pass.initialStride = initialStride;
            pass.outputStride = outputStride;
            pass.numFrames = c.frames;

            std::vector<float> whole ((size_t) (c.frames * outputStride), -7.0f), twin = whole, oneByOne = whole;
            pass.output = whole.data();
            product (pass);
            pass.output = twin.data();
            kernels::scalar::frameProduct (pass);
            expectSameAsTwin (whole, twin, wide, 1.0e-5f, what);

            for (int t = 0; t < c.frames; ++t)
            {
                auto single = pass;
                single.input = input.data() + t * c.inputStride;
                single.initial = initial.data() + t * initialStride;
                single.output = oneByOne.data() + t * outputStride;
                single.numFrames = 1;
                product (single);
            }
            ASSERT_EQ (whole, oneByOne) << what << ", cut into single frames";

            for (int t = 0; t < c.frames; ++t)
            {
                for (int r = 0; r < c.rows; ++r)
                {
                    double expected = initial[(size_t) (t * initialStride + r)];
                    for (int col = 0; col < c.columns; ++col)
                        expected += (double) matrix[(size_t) (col * c.rows + r)] * input[(size_t) (t * c.inputStride + col)];
                    ASSERT_NEAR (whole[(size_t) (t * outputStride + r)], expected, 1.0e-4) << what << ", frame " << t << ", row " << r;
                }
                for (int r = c.rows; r < outputStride; ++r)
                    ASSERT_EQ (whole[(size_t) (t * outputStride + r)], -7.0f) << what << ": written past the rows of frame " << t;
            }

            // Accumulating into the output, as a convolution's later taps do.
            auto accumulated = whole;
            pass.initial = accumulated.data();
            pass.initialStride = outputStride;
            pass.output = accumulated.data();
            product (pass);
            for (int t = 0; t < c.frames; ++t)
                for (int r = 0; r < c.rows; ++r)
                {
                    const auto at = (size_t) (t * outputStride + r);
                    ASSERT_NEAR (accumulated[at], 2.0 * whole[at] - initial[(size_t) (t * initialStride + r)], 1.0e-4) << what << ", accumulated";
                }
        }
    }
}

TEST (CaptureKernels, SquashMatchesItsScalarTwin)
{
    std::mt19937 random (6);
    for (bool wide : vectorUnits())
    {
        const auto squash = kernelFor (wide, kernels::findSquashFunction);
        for (int count : { 8, 24, 104, 1000 })
        {
            auto values = randomValues (random, (size_t) count, 12.0f);
            const auto scale = randomValues (random, (size_t) count, 1.0f), offset = randomValues (random, (size_t) count, 1.0f);
            auto twin = values;
            squash (values.data(), scale.data(), offset.data(), count);
            kernels::scalar::squash (twin.data(), scale.data(), offset.data(), count);
            expectSameAsTwin (values, twin, wide, 1.0e-6f, std::to_string (count) + " values");
        }
    }
}

/** An LSTM cell's weights in the step's layout for one gate stride: random in the rows of the
    hidden size, zero in the padding. */
struct RandomCell
{
    std::vector<float> weights, bias, column, cell;

    RandomCell (std::mt19937& random, int inputs, int hidden, int stride)
        : weights ((size_t) (4 * stride * (inputs + hidden))), bias ((size_t) (4 * stride)), column ((size_t) (inputs + stride)), cell ((size_t) stride)
    {
        std::uniform_real_distribution<float> distribution (-0.8f, 0.8f);
        for (int c = 0; c < inputs + hidden; ++c)
            for (int g = 0; g < 4; ++g)
                for (int j = 0; j < hidden; ++j)
                    weights[(size_t) (c * 4 * stride + g * stride + j)] = distribution (random);
        for (int g = 0; g < 4; ++g)
            for (int j = 0; j < hidden; ++j)
                bias[(size_t) (g * stride + j)] = distribution (random);
        for (int j = 0; j < hidden; ++j)
            column[(size_t) (inputs + j)] = cell[(size_t) j] = distribution (random);
    }
};

// A cell stepped through a random input by its vector form and its scalar twin keeps the same
// state, and the padding of the state stays zero, for odd and even hidden sizes up to the
// largest a file may have, with one input (the first layer) and a whole hidden state (the next).
TEST (CaptureKernels, LstmStepMatchesItsScalarTwin)
{
    std::mt19937 random (7);
    for (bool wide : vectorUnits())
    {
        const auto step = kernelFor (wide, kernels::findLstmFunction);
        for (int hidden : { 1, 3, 5, 8, 9, 13, 24, 33, 64 })
            for (int inputs : { 1, hidden })
            {
                const int stride = kernelFor (wide, [hidden] { return kernels::lstmGateStride (hidden); });
                ASSERT_GE (stride, hidden);
                RandomCell cell (random, inputs, hidden, stride);
                auto twin = cell;
                const std::string what = "hidden " + std::to_string (hidden) + ", " + std::to_string (inputs) + " inputs";

                kernels::LstmStep pass, twinPass;
                pass.hiddenSize = twinPass.hiddenSize = hidden;
                pass.inputs = twinPass.inputs = inputs;
                pass.gateStride = twinPass.gateStride = stride;
                pass.weights = cell.weights.data();
                pass.bias = cell.bias.data();
                pass.column = cell.column.data();
                pass.cell = cell.cell.data();
                twinPass.weights = twin.weights.data();
                twinPass.bias = twin.bias.data();
                twinPass.column = twin.column.data();
                twinPass.cell = twin.cell.data();

                // Each step from the same state, so that the fused multiply-adds' rounding is not
                // carried on and grown by the recurrence.
                for (int t = 0; t < 40; ++t)
                {
                    const auto input = randomValues (random, (size_t) inputs, 3.0f);
                    std::copy (input.begin(), input.end(), cell.column.begin());
                    std::copy (cell.column.begin(), cell.column.end(), twin.column.begin());
                    std::copy (cell.cell.begin(), cell.cell.end(), twin.cell.begin());
                    step (pass);
                    kernels::scalar::lstmStep (twinPass);
                    expectSameAsTwin (cell.column, twin.column, wide, 1.0e-5f, what + ", hidden state, step " + std::to_string (t));
                    expectSameAsTwin (cell.cell, twin.cell, wide, 1.0e-5f, what + ", cell state, step " + std::to_string (t));
                }
                for (int j = hidden; j < stride; ++j)
                {
                    EXPECT_EQ (cell.cell[(size_t) j], 0.0f) << what;
                    EXPECT_EQ (cell.column[(size_t) (inputs + j)], 0.0f) << what;
                }
            }
    }
}

// The step is an LSTM: one step from a known state, worked out in double precision, the sigmoid
// gates' rows taken as halved.
TEST (CaptureKernels, LstmStepComputesTheGatesAndTheStates)
{
    std::mt19937 random (8);
    const int inputs = 2, hidden = 3;
    for (bool wide : vectorUnits())
    {
        const auto step = kernelFor (wide, kernels::findLstmFunction);
        const int stride = kernelFor (wide, [] { return kernels::lstmGateStride (hidden); });
        RandomCell cell (random, inputs, hidden, stride);
        cell.column[0] = 0.7f;
        cell.column[1] = -1.3f;
        const auto before = cell;

        kernels::LstmStep pass;
        pass.weights = cell.weights.data();
        pass.bias = cell.bias.data();
        pass.column = cell.column.data();
        pass.cell = cell.cell.data();
        pass.inputs = inputs;
        pass.hiddenSize = hidden;
        pass.gateStride = stride;
        step (pass);

        const auto sigmoid = [] (double halved) { return 1.0 / (1.0 + std::exp (-2.0 * halved)); }; // the step's rows come halved
        for (int j = 0; j < hidden; ++j)
        {
            double gate[4];
            for (int g = 0; g < 4; ++g)
            {
                gate[g] = before.bias[(size_t) (g * stride + j)];
                for (int c = 0; c < inputs + hidden; ++c)
                    gate[g] += (double) before.weights[(size_t) (c * 4 * stride + g * stride + j)] * before.column[(size_t) c];
            }
            const double state = sigmoid (gate[1]) * before.cell[(size_t) j] + sigmoid (gate[0]) * std::tanh (gate[2]);
            EXPECT_NEAR (cell.cell[(size_t) j], state, 2.0e-6) << j << (wide ? ", wide" : "");
            EXPECT_NEAR (cell.column[(size_t) (inputs + j)], sigmoid (gate[3]) * std::tanh (state), 2.0e-6) << j << (wide ? ", wide" : "");
        }
        EXPECT_EQ (cell.column[0], 0.7f) << "the input is left as it is";
    }
}

} // namespace

namespace
{

// A finder that quietly falls back to the plain form passes every twin test and only costs speed,
// so which form each unit gets is checked on its own.
TEST (CaptureKernels, EachUnitGetsItsOwnVectorForms)
{
#if defined(__x86_64__) || defined(_M_X64)
    struct Choice
    {
        const char* name;
        const void* baseline;
        const void* wide;
        const void* plain;
    };

    const auto choose = [] (auto find, auto plain, const char* name)
    {
        return Choice { name, (const void*) kernelFor (false, find),
                        (const void*) kernelFor (suvel::wideVectorsAvailable(), find), (const void*) plain };
    };

    for (const auto& choice : { choose (kernels::findSquashFunction, &kernels::scalar::squash, "squash"),
                                choose (kernels::findMatrixVectorFunction, &kernels::scalar::matrixVector, "matrixVector"),
                                choose (kernels::findFrameProductFunction, &kernels::scalar::frameProduct, "frameProduct"),
                                choose (kernels::findLstmFunction, &kernels::scalar::lstmStep, "lstmStep") })
    {
        EXPECT_NE (choice.baseline, choice.plain) << choice.name << ": the baseline unit plays the plain form";
        if (suvel::wideVectorsAvailable())
        {
            EXPECT_NE (choice.wide, choice.baseline) << choice.name << ": the wide unit plays the baseline form";
        }
    }
#else
    GTEST_SKIP() << "no vector unit here";
#endif
}

} // namespace
