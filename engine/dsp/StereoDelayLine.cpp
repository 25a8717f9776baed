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

void StereoDelayLine::writeKeeping (const StereoFrame* x, int count, StereoFrame* overwritten) noexcept
{
    for (int k = 0, index = writePosition; k < count; ++k, index = index + 1 < size ? index + 1 : 0)
        overwritten[k] = frames[(size_t) index];

    write (x, count);
}

simd::FloatPair StereoDelayLine::readBackAcrossEdges (int then, int i, const DelayLine::Tap& tap, int newestAge,
                                                      const StereoFrame* overwritten, int count) const noexcept
{
    // Across the ring's end, or reaching slots written since that moment (read () takes the oldest
    // frames for points newer than the newest): each slot as it was then.
    float s[8];
    for (int k = 0; k < 4; ++k)
    {
        int index = i - 1 + k;
        index = index < 0 ? index + size : (index >= size ? index - size : index);
        int since = index - then;
        if (since < 0)
            since += size;

        const StereoFrame frame = since < newestAge ? overwritten[count - newestAge + since] : frames[(size_t) index];
        s[2 * k] = frame.left;
        s[2 * k + 1] = frame.right;
    }

    return simd::thirdOrderFrames (s, tap.weights);
}

} // namespace suvel
