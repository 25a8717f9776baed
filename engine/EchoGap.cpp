#include "engine/EchoGap.h"

#include "engine/StageSettings.h"
#include "engine/dsp/NoteDivisions.h"

#include <algorithm>
#include <cmath>

namespace suvel
{

namespace P = ParameterIndex;

double longestEchoGapSeconds (const std::array<float, numParameters>& values) noexcept
{
    SliceValues v;
    v.start = v.end = v.target = values;
    const auto isOn = [&v] (int index) { return v.value (index) > 0.5f; };
    const auto finiteOrZero = [] (double x) { return std::isfinite (x) ? std::max (0.0, x) : 0.0; };

    double gap = 0.0;

    if (isOn (P::delayEnabled))
        gap += finiteOrZero (DelayStage::delayTimeInSamples (delaySettings (v), 1.0));

    // Past the pre-delay the reverb's path is at most its diffusers (4 x 20 ms), its longest line
    // (150 ms) and the shimmer's window (80 ms); rounded up.
    if (isOn (P::reverbEnabled))
        gap += finiteOrZero (0.001 * (double) v.value (P::reverbPredelay)) + 0.35;

    if (isOn (P::modEnabled) && v.value (P::modTremDepth) > 0.0f)
    {
        const auto s = modulationSettings (v);
        const double rate = s.tremoloSync ? (double) s.bpm / 60.0 / noteDivisionBeats (s.tremoloDivision)
                                          : (double) s.tremoloRate;
        if (rate > 0.0)
            gap += finiteOrZero (1.0 / rate);
    }

    return gap;
}

} // namespace suvel
