#include "engine/dsp/StereoDelayLine.h"

namespace suvel
{

simd::FloatPair StereoDelayLine::readAcrossEdges (const DelayLine::Tap& tap) const noexcept
{
    if (size < 5)
        return simd::bothFloats (0.0f);

    int i = writePosition - 1 - tap.age;
    if (i < 0)
        i += size;

    const double* w = tap.weights;
    const StereoFrame xm1 = slot (i - 1), x0 = slot (i), x1 = slot (i + 1), x2 = slot (i + 2);
    return simd::makeFloats ((float) (w[0] * xm1.left + w[1] * x0.left + w[2] * x1.left + w[3] * x2.left),
                             (float) (w[0] * xm1.right + w[1] * x0.right + w[2] * x1.right + w[3] * x2.right));
}

} // namespace suvel
