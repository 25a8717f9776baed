#include "engine/dsp/StereoDelayLine.h"

namespace suvel
{

void StereoDelayLine::setSize (int numSlots)
{
    size = numSlots > 0 ? numSlots : 0;
    pairs.assign (2 * (size_t) size, 0.0f);
    reset();
}

float StereoDelayLine::slot (int index, int channel) const noexcept
{
    const int i = writtenRingSlot (index, writePosition, filled, size);
    return i < 0 ? 0.0f : pairs[2 * (size_t) i + (size_t) channel];
}

simd::FloatPair StereoDelayLine::readAcrossEdges (const DelayLine::Tap& tap) const noexcept
{
    if (size < 5)
        return simd::bothFloats (0.0f);

    int i = writePosition - 1 - tap.age;
    if (i < 0)
        i += size;

    const double* w = tap.weights;
    float y[2];
    for (int c = 0; c < 2; ++c)
        y[c] = (float) (w[0] * slot (i - 1, c) + w[1] * slot (i, c) + w[2] * slot (i + 1, c) + w[3] * slot (i + 2, c));
    return simd::makeFloats (y[0], y[1]);
}

} // namespace suvel
