#include "engine/capture/VectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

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
        suvel::capturekernels::allowWideVectors (wide);
        const auto squash = suvel::capturekernels::findSquashFunction();
        suvel::capturekernels::allowWideVectors (true);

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
        suvel::capturekernels::allowWideVectors (wide);
        const auto product = suvel::capturekernels::findMatrixVectorFunction();
        suvel::capturekernels::allowWideVectors (true);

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

} // namespace
