#pragma once

#include "engine/dsp/ConvolutionKernelsAvx2.h"
#include "engine/dsp/ConvolutionKernelsAvx512.h"
#include "engine/dsp/ConvolutionKernelsScalar.h"
#include "engine/dsp/ConvolutionKernelsSse2.h"
#include "engine/dsp/VectorPath.h"

namespace suvel::convolutionkernels
{

// The loops for this build's processor: SSE2 on x86-64, the plain ones elsewhere. Both give the
// same values, so the choice changes speed only.
#if SUVEL_SSE2
namespace active = sse2;
#else
namespace active = scalar;
#endif

using MultiplyAddFunction = void (*) (const float*, const float*, const float*, const float*, int, int, float*, float*, int) noexcept;
using MultiplyAddPairFunction = void (*) (const float*, const float*, const float*, const float*, const float*, const float*,
                                         int, int, float* const*, int) noexcept;
using DirectConvolutionFunction = void (*) (const float*, int, const float*, float*, int) noexcept;
using DirectConvolutionPairFunction = void (*) (const float*, const float*, int, const float*, float*, float*, int) noexcept;

/** The convolution's two heaviest loops: AVX2 with fused multiply-adds while wideVectorsInUse()
    (which rounds a little differently), AVX-512 with the same values while widestVectorsInUse() too,
    else `active`'s. */
struct WideLoops
{
    MultiplyAddFunction multiplyAddPartitions = active::multiplyAddPartitions;
    MultiplyAddPairFunction multiplyAddPartitionsPair = active::multiplyAddPartitionsPair;
    DirectConvolutionFunction directConvolution = active::directConvolution;
    DirectConvolutionPairFunction directConvolutionPair = active::directConvolutionPair;

    /** May ask the processor, so call it off the audio thread; `allowed` false keeps the baseline. */
    static WideLoops find (bool allowed = true) noexcept
    {
        WideLoops loops;
#if SUVEL_AVX2_KERNELS
        if (allowed && wideVectorsInUse())
        {
            loops.multiplyAddPartitions = avx2::multiplyAddPartitions;
            loops.multiplyAddPartitionsPair = avx2::multiplyAddPartitionsPair;
            loops.directConvolution = avx2::directConvolution;
            loops.directConvolutionPair = avx2::directConvolutionPair;
        }
#endif
#if SUVEL_AVX512_KERNELS
        if (allowed && widestVectorsInUse())
        {
            loops.multiplyAddPartitions = avx512::multiplyAddPartitions;
            loops.multiplyAddPartitionsPair = avx512::multiplyAddPartitionsPair;
            loops.directConvolution = avx512::directConvolution;
            loops.directConvolutionPair = avx512::directConvolutionPair;
        }
#endif
#if ! SUVEL_AVX2_KERNELS
        (void) allowed;
#endif
        return loops;
    }
};

} // namespace suvel::convolutionkernels
