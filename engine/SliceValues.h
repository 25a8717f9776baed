#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/dsp/SliceRamp.h"

#include <array>
#include <cstddef>

namespace suvel
{

/** The four levels whose dB values are ramped as gains inside a slice. */
enum SliceGain
{
    gainInputTrim = 0,
    gainAmpLevel,
    gainCabLevel,
    gainOutputLevel,
    numSliceGains
};

/** Parameter values of one engine slice, as the stages read them.

    A slice value is constant for the slice. How it follows the value asked for is the
    parameter's motion in the traits table (base/parameters/ParameterTraits.h): a smoothed
    parameter's slice value is its smoothed slice-end value; a stepped one, or one its stage
    moves itself, is the value asked for. A ramped value moves linearly from the slice-start to
    the slice value and reaches it on the last sample. */
struct SliceValues
{
    int numSamples = 0;
    std::array<float, numParameters> start {};        // smoothed values at the slice start
    std::array<float, numParameters> end {};          // slice values, by each parameter's motion
    std::array<float, numParameters> target {};       // the values asked for, unsmoothed
    float gainStart[numSliceGains] {};                // 10^(dB / 20) of the slice-start values
    float gainEnd[numSliceGains] {};                  // ... and of the slice-end values
    float bypassAmount = 0.0f;                        // 1 = full bypass; scales what enters delay and reverb
    bool bypassed = false;                            // the caller forced the bypass

    float value (int index) const noexcept { return end[(size_t) index]; }

    /** A parameter ramped over the slice, from its slice-start to its slice value. */
    SliceRamp ramp (int index) const noexcept { return { start[(size_t) index], end[(size_t) index] }; }

    /** One of the dB levels ramped as a gain. */
    SliceRamp gainRamp (SliceGain which) const noexcept { return { gainStart[which], gainEnd[which] }; }

    /** Ramped value at sample i (0-based) of the slice. */
    float ramped (int index, int i) const noexcept { return ramp (index).at (slicePosition (i, numSamples)); }

    /** Ramped gain of one of the dB levels at sample i. */
    float rampedGain (SliceGain which, int i) const noexcept { return gainRamp (which).at (slicePosition (i, numSamples)); }
};

} // namespace suvel
