#include "VectorKernels.h"

#include "engine/dsp/CpuFeatures.h"

#include <atomic>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
 #include <immintrin.h>
 #define SUVEL_LAYER_KERNELS 1
 #if defined(__GNUC__) || defined(__clang__)
  #define SUVEL_WIDE_KERNELS 1
 #endif
#endif

namespace suvel::capturekernels
{
namespace
{
std::atomic<bool> wideAllowed { true };
}

namespace scalar
{
/** One value at a time in plain float arithmetic; each operation as the baseline unit rounds it
    (a multiply then an add, minimum and maximum as its instructions choose). */
struct Simd
{
    using Reg = float;
    static constexpr int width = 1;

    static Reg load (const float* p) noexcept { return *p; }
    static void store (float* p, Reg a) noexcept { *p = a; }
    static Reg set1 (float v) noexcept { return v; }
    static Reg add (Reg a, Reg b) noexcept { return a + b; }
    static Reg mul (Reg a, Reg b) noexcept { return a * b; }
    static Reg div (Reg a, Reg b) noexcept { return a / b; }
    static Reg mulAdd (Reg a, Reg b, Reg c) noexcept { return mul (a, b) + c; }
    static Reg min (Reg a, Reg b) noexcept { return a < b ? a : b; }
    static Reg max (Reg a, Reg b) noexcept { return a > b ? a : b; }
    static Reg greater (Reg a, Reg b) noexcept { return a > b ? 1.0f : 0.0f; }
    static Reg magnitude (Reg a) noexcept { return std::fabs (a); }
    static Reg unitWithSignOf (Reg a) noexcept { return std::copysign (1.0f, a); }
    static Reg select (Reg mask, Reg a, Reg b) noexcept { return mask != 0.0f ? a : b; }
};

#define SUVEL_KERNEL_TARGET
#define SUVEL_KERNEL_LAYER_PASSES 0
#include "VectorKernelsBody.inl"
#undef SUVEL_KERNEL_LAYER_PASSES
#undef SUVEL_KERNEL_TARGET
} // namespace scalar

#if SUVEL_LAYER_KERNELS
namespace baseline
{
/** SSE2, which every x86-64 processor has; a multiply then an add. */
struct Simd
{
    using Reg = __m128;
    static constexpr int width = 4;

    static Reg load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, Reg a) noexcept { _mm_storeu_ps (p, a); }
    static Reg set1 (float v) noexcept { return _mm_set1_ps (v); }
    static Reg add (Reg a, Reg b) noexcept { return _mm_add_ps (a, b); }
    static Reg mul (Reg a, Reg b) noexcept { return _mm_mul_ps (a, b); }
    static Reg div (Reg a, Reg b) noexcept { return _mm_div_ps (a, b); }
    static Reg mulAdd (Reg a, Reg b, Reg c) noexcept { return _mm_add_ps (_mm_mul_ps (a, b), c); }
    static Reg min (Reg a, Reg b) noexcept { return _mm_min_ps (a, b); }
    static Reg max (Reg a, Reg b) noexcept { return _mm_max_ps (a, b); }
    static Reg greater (Reg a, Reg b) noexcept { return _mm_cmpgt_ps (a, b); }
    static Reg magnitude (Reg a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
    static Reg unitWithSignOf (Reg a) noexcept { return _mm_or_ps (_mm_and_ps (a, _mm_set1_ps (-0.0f)), _mm_set1_ps (1.0f)); }
    static Reg select (Reg mask, Reg a, Reg b) noexcept { return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b)); }
};

 #define SUVEL_KERNEL_TARGET
 #define SUVEL_KERNEL_LAYER_PASSES 1
 #include "VectorKernelsBody.inl"
 #undef SUVEL_KERNEL_LAYER_PASSES
 #undef SUVEL_KERNEL_TARGET
} // namespace baseline

 #if SUVEL_WIDE_KERNELS
namespace wide
{
  #define SUVEL_KERNEL_TARGET __attribute__ ((target ("avx2,fma")))

/** AVX2 with fused multiply-adds: eight lanes, each product added without a rounding between. */
struct Simd
{
    using Reg = __m256;
    static constexpr int width = 8;

    SUVEL_KERNEL_TARGET static Reg load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    SUVEL_KERNEL_TARGET static void store (float* p, Reg a) noexcept { _mm256_storeu_ps (p, a); }
    SUVEL_KERNEL_TARGET static Reg set1 (float v) noexcept { return _mm256_set1_ps (v); }
    SUVEL_KERNEL_TARGET static Reg add (Reg a, Reg b) noexcept { return _mm256_add_ps (a, b); }
    SUVEL_KERNEL_TARGET static Reg mul (Reg a, Reg b) noexcept { return _mm256_mul_ps (a, b); }
    SUVEL_KERNEL_TARGET static Reg div (Reg a, Reg b) noexcept { return _mm256_div_ps (a, b); }
    SUVEL_KERNEL_TARGET static Reg mulAdd (Reg a, Reg b, Reg c) noexcept { return _mm256_fmadd_ps (a, b, c); }
    SUVEL_KERNEL_TARGET static Reg min (Reg a, Reg b) noexcept { return _mm256_min_ps (a, b); }
    SUVEL_KERNEL_TARGET static Reg max (Reg a, Reg b) noexcept { return _mm256_max_ps (a, b); }
    SUVEL_KERNEL_TARGET static Reg greater (Reg a, Reg b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    SUVEL_KERNEL_TARGET static Reg magnitude (Reg a) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }
    SUVEL_KERNEL_TARGET static Reg unitWithSignOf (Reg a) noexcept
    {
        return _mm256_or_ps (_mm256_and_ps (a, _mm256_set1_ps (-0.0f)), _mm256_set1_ps (1.0f));
    }
    SUVEL_KERNEL_TARGET static Reg select (Reg mask, Reg a, Reg b) noexcept { return _mm256_blendv_ps (b, a, mask); }
};

  #define SUVEL_KERNEL_LAYER_PASSES 1
  #include "VectorKernelsBody.inl"
  #undef SUVEL_KERNEL_LAYER_PASSES
  #undef SUVEL_KERNEL_TARGET
} // namespace wide
 #endif
#endif

bool wideVectorsAvailable() noexcept
{
#if SUVEL_WIDE_KERNELS
    return cpuHasAvx2AndFma();
#else
    return false;
#endif
}

void allowWideVectors (bool allowed) noexcept { wideAllowed = allowed; }

bool wideVectorsInUse() noexcept { return wideAllowed && wideVectorsAvailable(); }

LayerFunction findLayerFunction (int channels, bool gated, CaptureActivation::Kind activation) noexcept
{
    if (gated)
        return nullptr;
#if SUVEL_WIDE_KERNELS
    if (wideAllowed && wideVectorsAvailable())
        return wide::layerFunction (channels, activation);
#endif
#if SUVEL_LAYER_KERNELS
    return baseline::layerFunction (channels, activation);
#else
    (void) channels;
    (void) activation;
    return nullptr;
#endif
}

MatrixVectorFunction findMatrixVectorFunction() noexcept
{
#if SUVEL_WIDE_KERNELS
    if (wideAllowed && wideVectorsAvailable())
        return &wide::matrixVector;
#endif
#if SUVEL_LAYER_KERNELS
    return &baseline::matrixVector;
#else
    return &scalar::matrixVector;
#endif
}

FrameProductFunction findFrameProductFunction() noexcept
{
#if SUVEL_WIDE_KERNELS
    if (wideAllowed && wideVectorsAvailable())
        return &wide::frameProduct;
#endif
#if SUVEL_LAYER_KERNELS
    return &baseline::frameProduct;
#else
    return &scalar::frameProduct;
#endif
}

SquashFunction findSquashFunction() noexcept
{
#if SUVEL_WIDE_KERNELS
    if (wideAllowed && wideVectorsAvailable())
        return &wide::squash;
#endif
#if SUVEL_LAYER_KERNELS
    return &baseline::squash;
#else
    return &scalar::squash;
#endif
}

LstmFunction findLstmFunction() noexcept
{
#if SUVEL_WIDE_KERNELS
    if (wideAllowed && wideVectorsAvailable())
        return &wide::lstmStep;
#endif
#if SUVEL_LAYER_KERNELS
    return &baseline::lstmStep;
#else
    return &scalar::lstmStep;
#endif
}

int lstmGateStride (int hiddenSize) noexcept
{
#if SUVEL_WIDE_KERNELS
    if (wideAllowed && wideVectorsAvailable())
        return (hiddenSize + wide::Simd::width - 1) / wide::Simd::width * wide::Simd::width;
#endif
#if SUVEL_LAYER_KERNELS
    return (hiddenSize + baseline::Simd::width - 1) / baseline::Simd::width * baseline::Simd::width;
#else
    return hiddenSize;
#endif
}

} // namespace suvel::capturekernels
