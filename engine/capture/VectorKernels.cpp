/*
 * Compiles one kernel body three times, each in its own namespace with its own Simd type (scalar,
 * SSE2 as the baseline, AVX2 as the wide form), then picks a build at call time. Each find
 * function tries the wide build first while wideVectorsInUse() holds. Otherwise it takes the
 * baseline build, and the scalar build only when SSE2 is not compiled in. lstmGateStride makes the
 * same choice, so its stride matches the step findLstmFunction gives only when both are asked
 * while the same unit is in use.
 */
#include "VectorKernels.h"

#include "CaptureVectorsAvx2.h"
#include "CaptureVectorsScalar.h"
#include "CaptureVectorsSse2.h"

#include "engine/dsp/VectorPath.h"

#include <cstddef>

namespace suvel::capturekernels
{

namespace scalar
{
using Simd = capturevectors::Scalar;

#define SUVEL_KERNEL_TARGET
// The scalar build leaves out the fused layer passes, and findLayerFunction never looks for one
// there.
#define SUVEL_KERNEL_LAYER_PASSES 0
#include "VectorKernelsBody.inl"
#undef SUVEL_KERNEL_LAYER_PASSES
#undef SUVEL_KERNEL_TARGET
} // namespace scalar

#if SUVEL_CAPTURE_SSE2
namespace baseline
{
using Simd = capturevectors::Sse2;

 #define SUVEL_KERNEL_TARGET
 #define SUVEL_KERNEL_LAYER_PASSES 1
 #include "VectorKernelsBody.inl"
 #undef SUVEL_KERNEL_LAYER_PASSES
 #undef SUVEL_KERNEL_TARGET
} // namespace baseline

 #if SUVEL_CAPTURE_AVX2
namespace wide
{
using Simd = capturevectors::Avx2;

  // Only the wide build gets a non-empty target macro; the scalar and baseline bodies leave it
  // empty.
  #define SUVEL_KERNEL_TARGET SUVEL_CAPTURE_AVX2_TARGET
  #define SUVEL_KERNEL_LAYER_PASSES 1
  #include "VectorKernelsBody.inl"
  #undef SUVEL_KERNEL_LAYER_PASSES
  #undef SUVEL_KERNEL_TARGET
} // namespace wide
 #endif
#endif

LayerFunction findLayerFunction (int channels, bool gated, CaptureActivation::Kind activation) noexcept
{
    // Gated layers have no fused pass in any build, so they always take the general path.
    if (gated)
        return nullptr;
#if SUVEL_CAPTURE_AVX2
    if (wideVectorsInUse())
        return wide::layerFunction (channels, activation);
#endif
#if SUVEL_CAPTURE_SSE2
    return baseline::layerFunction (channels, activation);
#else
    (void) channels;
    (void) activation;
    // Without SSE2 there is no fused pass at all, and every layer runs the general chunked path.
    return nullptr;
#endif
}

MatrixVectorFunction findMatrixVectorFunction() noexcept
{
#if SUVEL_CAPTURE_AVX2
    if (wideVectorsInUse())
        return &wide::matrixVector;
#endif
#if SUVEL_CAPTURE_SSE2
    return &baseline::matrixVector;
#else
    return &scalar::matrixVector;
#endif
}

FrameProductFunction findFrameProductFunction() noexcept
{
#if SUVEL_CAPTURE_AVX2
    if (wideVectorsInUse())
        return &wide::frameProduct;
#endif
#if SUVEL_CAPTURE_SSE2
    return &baseline::frameProduct;
#else
    return &scalar::frameProduct;
#endif
}

SquashFunction findSquashFunction() noexcept
{
#if SUVEL_CAPTURE_AVX2
    if (wideVectorsInUse())
        return &wide::squash;
#endif
#if SUVEL_CAPTURE_SSE2
    return &baseline::squash;
#else
    return &scalar::squash;
#endif
}

LstmFunction findLstmFunction() noexcept
{
#if SUVEL_CAPTURE_AVX2
    if (wideVectorsInUse())
        return &wide::lstmStep;
#endif
#if SUVEL_CAPTURE_SSE2
    return &baseline::lstmStep;
#else
    return &scalar::lstmStep;
#endif
}

int lstmGateStride (int hiddenSize) noexcept
{
#if SUVEL_CAPTURE_AVX2
    // Rounds up to whole vectors. For a width of 8, a hidden size of 12 gives (12 + 7) / 8 * 8 =
    // 16 rows per gate.
    if (wideVectorsInUse())
        return (hiddenSize + wide::Simd::width - 1) / wide::Simd::width * wide::Simd::width;
#endif
#if SUVEL_CAPTURE_SSE2
    return (hiddenSize + baseline::Simd::width - 1) / baseline::Simd::width * baseline::Simd::width;
#else
    // The scalar step works a value at a time and needs no padding.
    return hiddenSize;
#endif
}

} // namespace suvel::capturekernels
