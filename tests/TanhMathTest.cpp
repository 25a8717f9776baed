/*
 * Checks the two-lane routines logCosh2 and tanh2 against long-double references: logCosh2 over a
 * dense sweep and at magnitudes where cosh overflows, tanh2 for correct float rounding and at
 * saturation, zero and tiny inputs.
 */
#include "engine/TanhMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace tm = suvel::tanhMath;

TEST (TanhMathTest, LogCoshMatchesTheLongDoubleReference)
{
    // About 65,400 steps of 0.000917 across ±30; the second lane gets -0.5u, so the two lanes
    // never hold the same argument.
    for (double u = -30.0; u < 30.0; u += 0.000917)
    {
        const double in[2] = { u, -0.5 * u };
        double out[2];
        tm::logCosh2 (in, out);

        for (int lane = 0; lane < 2; ++lane)
        {
            const long double a = std::fabs ((long double) in[lane]);
            const long double reference = a + std::log1p (std::exp (-2.0L * a)) - std::log (2.0L);
            // The sum itself rounds to an ulp of |u|; the logarithm adds a few 1e-16 at most.
            const double tolerance = 2.0 * std::nextafter (std::fabs (in[lane]), 100.0) - 2.0 * std::fabs (in[lane]) + 5.0e-16;
            // Two ulps of |u| plus 5e-16; at u = 1 that is 2 × 2.2e-16 + 5e-16 ≈ 9.4e-16.
            ASSERT_NEAR (out[lane], (double) reference, tolerance) << in[lane];
        }
    }
}

TEST (TanhMathTest, LogCoshIsFiniteForHugeInputs)
{
    // cosh of either value overflows a double; log cosh is |x| minus log 2, and log 2 is far below
    // an ulp of 1e300, so exactly 1e300 is expected.
    const double in[2] = { 1.0e300, -3.0e38 };
    double out[2];
    tm::logCosh2 (in, out);
    EXPECT_EQ (out[0], 1.0e300);
    EXPECT_NEAR (out[1], 3.0e38, 1.0e23);
}

TEST (TanhMathTest, TanhRoundsToTheNearestFloat)
{
    int mismatches = 0;

    for (float x = -12.0f; x < 12.0f; x += 0.000373f)
    {
        float pair[2] = { x, x * 1.0e-3f };
        tm::tanh2 (pair);
        const float expected[2] = { (float) std::tanh ((long double) x), (float) std::tanh ((long double) (x * 1.0e-3f)) };

        for (int lane = 0; lane < 2; ++lane)
        {
            // Each lane may miss by at most the gap from expected to the next float above it, and
            // fewer than 10 of the roughly 128,700 lane results may differ at all.
            ASSERT_LE (std::fabs (pair[lane] - expected[lane]), std::fabs (std::nextafter (expected[lane], 2.0f) - expected[lane]))
                << x;
            mismatches += pair[lane] != expected[lane] ? 1 : 0;
        }
    }

    EXPECT_LT (mismatches, 10);
}

TEST (TanhMathTest, TanhEdgeValues)
{
    struct Case { float x, expected; };
    // 25 and 9.5 must saturate to exactly 1, a tiny input must come back unchanged, and the
    // negated second lane checks that tanh is odd.
    const Case cases[] = { { 0.0f, 0.0f }, { 25.0f, 1.0f }, { -1.0e30f, -1.0f }, { 1.0e-20f, 1.0e-20f }, { 9.5f, 1.0f } };

    for (const auto& c : cases)
    {
        float pair[2] = { c.x, -c.x };
        tm::tanh2 (pair);
        EXPECT_EQ (pair[0], c.expected) << c.x;
        EXPECT_EQ (pair[1], -c.expected) << c.x;
    }
}

} // namespace
