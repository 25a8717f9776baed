#include "engine/dsp/Ducking.h"

#include "engine/dsp/FiniteSample.h"
#include "engine/dsp/Simd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace suvel
{

DuckingCurve DuckingCurve::forDepth (float duckDb) noexcept
{
    // Between the two levels the gain 10^(-duck x (dB + 36) / 24 / 20) is
    // envelope^(-duck / 24) x 10^(-duck x 0.075); precomputed so a sample needs one power.
    DuckingCurve c;
    c.duckDb = duckDb;
    c.fullGain = std::pow (10.0f, -duckDb * 0.05f);
    c.exponent = -duckDb / 24.0f;
    c.scale = std::pow (10.0f, -duckDb * 0.075f);
    return c;
}

namespace
{
    // x^exponent as exp (exponent log x) in double precision, for the curve's envelopes (normal
    // floats), within 1e-10 of the exact value, so the float it rounds to is std::pow's nearly
    // always and one ulp from it otherwise: the library's powf has no vector form everywhere.
    // The plain and the paired forms take the same steps, so they give the same floats.
    constexpr double sqrtTwo = 1.4142135623730951;
    constexpr double lnTwoHigh = 0.6931471803691238, lnTwoLow = 1.9082149292705877e-10;
    constexpr double log2E = 1.4426950408889634;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52: adding it rounds to whole

    /** ln (m) for m in [sqrt 1/2, sqrt 2): 2 atanh ((m - 1) / (m + 1)) by its series. */
    template <typename Value>
    Value logNearOne (Value m, Value one, Value two)
    {
        const Value s = (m - one) / (m + one), s2 = s * s;
        const Value series = one + s2 * (Value (1.0 / 3.0) + s2 * (Value (1.0 / 5.0) + s2 * (Value (1.0 / 7.0) + s2 * (Value (1.0 / 9.0) + s2 * Value (1.0 / 11.0)))));
        return two * s * series;
    }

    /** exp (r) for |r| <= ln 2 / 2, Taylor to the tenth power. */
    template <typename Value>
    Value expNearZero (Value r, Value one)
    {
        Value p = Value (1.0 / 3628800.0);
        for (double c : { 1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0, 1.0 / 6.0, 0.5, 1.0 })
            p = Value (c) + r * p;
        return one + r * p;
    }

    struct Plain
    {
        double v;
        explicit Plain (double x) : v (x) {}
        friend Plain operator+ (Plain a, Plain b) { return Plain (a.v + b.v); }
        friend Plain operator- (Plain a, Plain b) { return Plain (a.v - b.v); }
        friend Plain operator* (Plain a, Plain b) { return Plain (a.v * b.v); }
        friend Plain operator/ (Plain a, Plain b) { return Plain (a.v / b.v); }
    };

    float powerScalar (float x, float exponent) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        int k = (int) ((bits >> 23) & 0xffu) - 127;
        const uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
        float mantissa;
        std::memcpy (&mantissa, &mantissaBits, sizeof mantissa);

        double m = mantissa;
        if (m > sqrtTwo)
        {
            m *= 0.5;
            k += 1;
        }

        const double y = (double) exponent * (((double) k * lnTwoHigh + logNearOne (Plain (m), Plain (1.0), Plain (2.0)).v) + (double) k * lnTwoLow);
        const double n = (y * log2E + roundingShift) - roundingShift;
        const double r = (y - n * lnTwoHigh) - n * lnTwoLow;
        return (float) std::ldexp (expNearZero (Plain (r), Plain (1.0)).v, (int) n);
    }

#if SUVEL_SSE2
    struct Pair
    {
        __m128d v;
        explicit Pair (double x) : v (_mm_set1_pd (x)) {}
        explicit Pair (__m128d x) : v (x) {}
        friend Pair operator+ (Pair a, Pair b) { return Pair (_mm_add_pd (a.v, b.v)); }
        friend Pair operator- (Pair a, Pair b) { return Pair (_mm_sub_pd (a.v, b.v)); }
        friend Pair operator* (Pair a, Pair b) { return Pair (_mm_mul_pd (a.v, b.v)); }
        friend Pair operator/ (Pair a, Pair b) { return Pair (_mm_div_pd (a.v, b.v)); }
    };

    /** powerScalar of x[0] and x[1]. */
    __m128 powerPair (__m128 x, float exponent) noexcept
    {
        const __m128i bits = _mm_castps_si128 (x);
        __m128i k = _mm_sub_epi32 (_mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff)), _mm_set1_epi32 (127));
        const __m128 mantissa = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000)));

        __m128d m = _mm_cvtps_pd (mantissa);
        const __m128d above = _mm_cmpgt_pd (m, _mm_set1_pd (sqrtTwo));
        m = _mm_or_pd (_mm_and_pd (above, _mm_mul_pd (m, _mm_set1_pd (0.5))), _mm_andnot_pd (above, m));
        // The comparison's 64-bit lanes of all ones are -1 in their low 32 bits.
        k = _mm_sub_epi32 (k, _mm_shuffle_epi32 (_mm_castpd_si128 (above), _MM_SHUFFLE (3, 3, 2, 0)));
        const Pair kd (_mm_cvtepi32_pd (k));

        const Pair y = Pair ((double) exponent) * ((kd * Pair (lnTwoHigh) + logNearOne (Pair (m), Pair (1.0), Pair (2.0))) + kd * Pair (lnTwoLow));
        const Pair n = (y * Pair (log2E) + Pair (roundingShift)) - Pair (roundingShift);
        const Pair r = (y - n * Pair (lnTwoHigh)) - n * Pair (lnTwoLow);
        const Pair e = expNearZero (r, Pair (1.0));

        // 2^n built in the exponent field; n stays far inside the normal range for the curve's levels.
        const __m128i whole = _mm_cvtpd_epi32 (n.v);
        const __m128i scaleBits = _mm_slli_epi64 (_mm_unpacklo_epi32 (_mm_add_epi32 (whole, _mm_set1_epi32 (1023)), _mm_setzero_si128()), 52);
        return _mm_cvtpd_ps (_mm_mul_pd (e.v, _mm_castsi128_pd (scaleBits)));
    }
#endif
}

float DuckingCurve::gain (float envelope) const noexcept
{
    if (duckDb == 0.0f || ! (envelope > floorLevel))
        return 1.0f;
    if (envelope >= ceilingLevel)
        return fullGain;

    return powerScalar (envelope, exponent) * scale;
}

void DuckingCurve::applyScalar (float* x, int count) const noexcept
{
    for (int i = 0; i < count; ++i)
        x[i] = gain (x[i]);
}

void DuckingCurve::apply (float* x, int count) const noexcept
{
    if (duckDb == 0.0f)
    {
        for (int i = 0; i < count; ++i)
            x[i] = 1.0f;
        return;
    }

#if SUVEL_SSE2
    // Pairs of envelopes, the last one alone paired with itself; the power is taken only for a
    // pair with an envelope between the two levels, where the gain follows the curve.
    for (int i = 0; i < count; i += 2)
    {
        const bool two = i + 1 < count;
        const float a = x[i], b = two ? x[i + 1] : a;
        const bool curved = (a > floorLevel && a < ceilingLevel) || (b > floorLevel && b < ceilingLevel);
        float powers[4] { 1.0f, 1.0f, 1.0f, 1.0f };
        if (curved)
            _mm_storeu_ps (powers, powerPair (_mm_setr_ps (a, b, 0.0f, 0.0f), exponent));

        const auto pick = [this] (float envelope, float power) {
            return ! (envelope > floorLevel) ? 1.0f : (envelope >= ceilingLevel ? fullGain : power * scale);
        };
        x[i] = pick (a, powers[0]);
        if (two)
            x[i + 1] = pick (b, powers[1]);
    }
#else
    applyScalar (x, count);
#endif
}

void Ducking::prepare (double sampleRate) noexcept
{
    attack = (float) std::exp (-1.0 / (sampleRate * 0.005));
    release = (float) std::exp (-1.0 / (sampleRate * 0.15));
    reset();
}

void Ducking::reset() noexcept
{
    envelope = 0.0f;
}

void Ducking::follow (const float* dryLeft, const float* dryRight, float* envelopes, int n) noexcept
{
    // Finite levels near the float limit could still round the envelope to infinity.
    float e = isFiniteSample (envelope) ? envelope : 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float level = std::max (std::abs (finiteOrZero (dryLeft[i])), std::abs (finiteOrZero (dryRight[i])));
        const float coefficient = level > e ? attack : release;
        e = coefficient * e + (1.0f - coefficient) * level;
        envelopes[i] = e;
    }

    envelope = e;
}

void Ducking::process (const float* dryLeft, const float* dryRight, float* gains, int n) noexcept
{
    follow (dryLeft, dryRight, gains, n);
    curve.apply (gains, n);
}

} // namespace suvel
