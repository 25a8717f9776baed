#pragma once

#include "engine/dsp/ConvolutionKernelsScalar.h"
#include "engine/dsp/ConvolutionKernelsSse2.h"

namespace suvel::convolutionkernels
{

// The loops for this build's processor: SSE2 on x86-64, the plain ones elsewhere. Both give the
// same values, so the choice changes speed only.
#if SUVEL_SSE2
namespace active = sse2;
#else
namespace active = scalar;
#endif

} // namespace suvel::convolutionkernels
