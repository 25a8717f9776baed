#include "engine/capture/CaptureVectorsAvx2.h"
#include "engine/capture/CaptureVectorsScalar.h"
#include "engine/capture/CaptureVectorsSse2.h"
#include "engine/dsp/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

// Each vector unit's operations, lane by lane, against the scalar twin the kernels are written for.
#if SUVEL_CAPTURE_SSE2

namespace
{

namespace vectors = suvel::capturevectors;

enum class Operation
{
    add,
    mul,
    div,
    mulAdd,
    min,
    max,
    greater,
    magnitude,
    unitWithSignOf,
    selectByGreater, // select (greater (a, b), b, c): the masks the kernels make, read back
    set1
};

struct OperationCase
{
    Operation operation;
    const char* name;
    bool exactOnAvx2; // else fused: one rounding where the twin rounds twice
};

const OperationCase operationCases[] = {
    { Operation::add, "add", true },
    { Operation::mul, "mul", true },
    { Operation::div, "div", true },
    { Operation::mulAdd, "mulAdd", false },
    { Operation::min, "min", true },
    { Operation::max, "max", true },
    { Operation::greater, "greater", true },
    { Operation::magnitude, "magnitude", true },
    { Operation::unitWithSignOf, "unitWithSignOf", true },
    { Operation::selectByGreater, "select", true },
    { Operation::set1, "set1", true },
};

/** One vector's worth of `out` from the same lanes of a, b and c, a comparison's lane as its bits;
    written once and expanded in a function compiled for each unit, as the kernels are. */
#define SUVEL_APPLY_OPERATION(Unit)                                                                                         \
    using Reg = Unit::Reg;                                                                                                  \
    const Reg x = Unit::load (a), y = Unit::load (b), z = Unit::load (c);                                                   \
    Reg r = x;                                                                                                              \
    switch (operation)                                                                                                      \
    {                                                                                                                       \
        case Operation::add: r = Unit::add (x, y); break;                                                                   \
        case Operation::mul: r = Unit::mul (x, y); break;                                                                   \
        case Operation::div: r = Unit::div (x, y); break;                                                                   \
        case Operation::mulAdd: r = Unit::mulAdd (x, y, z); break;                                                          \
        case Operation::min: r = Unit::min (x, y); break;                                                                   \
        case Operation::max: r = Unit::max (x, y); break;                                                                   \
        case Operation::greater: r = Unit::greater (x, y); break;                                                           \
        case Operation::magnitude: r = Unit::magnitude (x); break;                                                          \
        case Operation::unitWithSignOf: r = Unit::unitWithSignOf (x); break;                                                \
        case Operation::selectByGreater: r = Unit::select (Unit::greater (x, y), y, z); break;                              \
        case Operation::set1: r = Unit::set1 (*a); break;                                                                   \
    }                                                                                                                       \
    Unit::store (out, r);

void applySse2 (Operation operation, const float* a, const float* b, const float* c, float* out) noexcept
{
    SUVEL_APPLY_OPERATION (vectors::Sse2)
}

 #if SUVEL_CAPTURE_AVX2
/** a b + c rounded once, by the processor's own instruction: MinGW's C library rounds fmaf wrongly. */
SUVEL_CAPTURE_AVX2_TARGET float fusedMultiplyAdd (float a, float b, float c) noexcept { return __builtin_fmaf (a, b, c); }

SUVEL_CAPTURE_AVX2_TARGET void applyAvx2 (Operation operation, const float* a, const float* b, const float* c, float* out) noexcept
{
    SUVEL_APPLY_OPERATION (vectors::Avx2)
}
 #endif

#undef SUVEL_APPLY_OPERATION

using Apply = void (*) (Operation, const float*, const float*, const float*, float*) noexcept;

struct WrapperUnit
{
    const char* name;
    Apply apply;
    int width;
    bool fused;
};

std::vector<WrapperUnit> unitsHere()
{
    std::vector<WrapperUnit> units { { "SSE2", applySse2, vectors::Sse2::width, false } };
 #if SUVEL_CAPTURE_AVX2
    if (suvel::wideVectorsAvailable())
        units.push_back ({ "AVX2", applyAvx2, vectors::Avx2::width, true });
 #endif
    return units;
}

std::uint32_t bitsOf (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

bool sameValue (float a, float b) { return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b)); }

float ulpOf (float v)
{
    const float magnitude = std::abs (v);
    return std::nextafter (magnitude, std::numeric_limits<float>::infinity()) - magnitude;
}

/** Inputs that take every edge the kernels meet (signed zeros, subnormals, the largest finite values,
    infinities, a NaN, the tanh's clamp) against each other in every lane position, then random values
    over many magnitudes. A whole number of the widest vector. */
struct Inputs
{
    std::vector<float> a, b, c;
};

Inputs makeInputs()
{
    const float edges[] = { 0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::denorm_min(), -1.0e-40f,
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), 7.90531110763549805f, -7.90531110763549805f, 0.5f, 3.0f };
    Inputs in;
    std::mt19937 random (20261215u);
    std::uniform_real_distribution<float> mantissa (-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent (-30, 30);
    const auto randomValue = [&] { return std::ldexp (mantissa (random), exponent (random)); };

    for (float x : edges)
        for (float y : edges)
        {
            in.a.push_back (x);
            in.b.push_back (y);
            in.c.push_back (randomValue());
        }

    while (in.a.size() < 8192)
    {
        in.a.push_back (randomValue());
        in.b.push_back (randomValue());
        in.c.push_back (randomValue());
    }

    return in;
}

/** The twin's value for one lane; a comparison's true as all ones, as the vector units give it. */
float twinOf (Operation operation, float a, float b, float c)
{
    using S = vectors::Scalar;
    switch (operation)
    {
        case Operation::add: return S::add (a, b);
        case Operation::mul: return S::mul (a, b);
        case Operation::div: return S::div (a, b);
        case Operation::mulAdd: return S::mulAdd (a, b, c);
        case Operation::min: return S::min (a, b);
        case Operation::max: return S::max (a, b);
        case Operation::greater:
        {
            const std::uint32_t bits = S::greater (a, b) != 0.0f ? 0xffffffffu : 0u;
            float mask;
            std::memcpy (&mask, &bits, sizeof mask);
            return mask;
        }
        case Operation::magnitude: return S::magnitude (a);
        case Operation::unitWithSignOf: return S::unitWithSignOf (a);
        case Operation::selectByGreater: return S::select (S::greater (a, b), b, c);
        case Operation::set1: return S::set1 (a);
    }
    return 0.0f;
}

// Every operation of every unit gives, lane by lane, the twin's value bit for bit (NaNs as NaNs), but
// the fused multiply-add, which gives the exact a b + c rounded once and so lies within half an ulp
// of the product plus an ulp of the result from the twin's twice-rounded one.
TEST (CaptureVectors, OperationsMatchTheScalarTwin)
{
    const auto in = makeInputs();

    for (const auto& unit : unitsHere())
        for (const auto& operationCase : operationCases)
        {
            SCOPED_TRACE (testing::Message() << unit.name << " " << operationCase.name);
            std::vector<float> out (in.a.size());
            const bool setsAll = operationCase.operation == Operation::set1;

            for (size_t i = 0; i < in.a.size(); i += (size_t) unit.width)
                unit.apply (operationCase.operation, &in.a[i], &in.b[i], &in.c[i], &out[i]);

            for (size_t i = 0; i < in.a.size(); ++i)
            {
                const size_t first = i - i % (size_t) unit.width; // set1 spreads the vector's first value
                const float a = in.a[setsAll ? first : i], b = in.b[i], c = in.c[i];
                const float twin = twinOf (operationCase.operation, a, b, c);

                if (operationCase.exactOnAvx2 || ! unit.fused)
                {
                    ASSERT_TRUE (sameValue (out[i], twin)) << "lane " << i << ": " << a << ", " << b << ", " << c << " gave " << out[i]
                                                           << ", the twin " << twin;
                    continue;
                }

                ASSERT_TRUE (sameValue (out[i], fusedMultiplyAdd (a, b, c))) << "lane " << i << ": " << a << ", " << b << ", " << c;
                if (std::isfinite (twin) && std::isfinite (out[i]) && std::isfinite (a * b))
                {
                    const float bound = 0.5f * ulpOf (a * b) + ulpOf (std::max (std::abs (twin), std::abs (out[i])));
                    ASSERT_LE (std::abs (out[i] - twin), bound) << "lane " << i << ": " << a << ", " << b << ", " << c;
                }
            }
        }
}

// Loads and stores take any alignment and touch exactly one vector's floats.
TEST (CaptureVectors, LoadsAndStoresAnyAlignmentWithinTheirWidth)
{
    constexpr float guard = -12345.0f;

    for (const auto& unit : unitsHere())
        for (int offset = 0; offset < 8; ++offset)
        {
            SCOPED_TRACE (testing::Message() << unit.name << " at offset " << offset);
            alignas (32) float source[24], out[24];
            for (int i = 0; i < 24; ++i)
            {
                source[i] = (float) (i + 1);
                out[i] = guard;
            }

            unit.apply (Operation::magnitude, source + offset, source + offset, source + offset, out + offset);

            for (int i = 0; i < 24; ++i)
            {
                const bool inside = i >= offset && i < offset + unit.width;
                EXPECT_EQ (out[i], inside ? source[i] : guard) << "float " << i;
            }
        }
}

} // namespace

#endif
