#pragma once

#include "engine/dsp/Simd.h"

namespace suvel
{

/** Elementwise maths over short arrays (a slice or less). Where glibc's vector maths library
    exists (x86-64 Linux) it computes several values per call, each as accurate as the scalar
    function to a few ulps; everywhere else (MinGW, other systems) the standard library's scalar
    functions do the work. Each element's result depends on that element alone. */
namespace VectorMaths
{
    /** out[k] = log (cosh (u[k])) in double precision, for k < count, in a form that cannot
        overflow: |u| + log1p (exp (-2|u|)) - log 2. out may be u. */
    void logCosh (const double* u, double* out, int count) noexcept;

    /** x[k] = tanh (x[k]) in single precision, for k < count. */
    void tanh (float* x, int count) noexcept;

    /** For count pairs stored one after the other: both values of pair k become tanh of its first
        value, x[2k] = x[2k + 1] = tanh (x[2k]), each the same as tanh() gives for that value. For
        two channels interleaved that carry the same signal, at half the cost. */
    void tanhOfFirstInPairs (float* x, int count) noexcept;
}

} // namespace suvel
