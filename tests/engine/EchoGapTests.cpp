/*
 * Checks longestEchoGapSeconds, which reads a full parameter array and returns the longest
 * silence, in seconds, that the enabled delay, reverb and tremolo stages can leave between
 * repeats. Each case starts from every parameter's default, overrides a few values, and requires
 * the result to fall in [atLeast, below).
 */
#include "engine/EchoGap.h"

#include "base/parameters/ParameterTraits.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
namespace P = suvel::ParameterIndex;

// Default value of every parameter from its traits, indexed by parameter index, so a case only
// names what it changes.
std::array<float, suvel::numParameters> defaults()
{
    std::array<float, suvel::numParameters> values {};
    for (int i = 0; i < suvel::numParameters; ++i)
        values[(size_t) i] = suvel::traitsOf (i).defaultValue;
    return values;
}
} // namespace

TEST (EchoGap, CoversEveryStageThatCanFallSilentBetweenRepeats)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> set;
        double atLeast, below;
    };

    // The bounds follow from the settings. A free 2000 ms delay gives 2 s. Synced at 20 BPM a beat
    // lasts 3 s, so a whole note takes 12 s. A 0.5 Hz tremolo has a 2 s cycle. The reverb adds its
    // 200 ms pre-delay to at least 0.33 s of path. Delay and reverb together give at least 2 + 0.2
    // + 0.33 = 2.53 s. A stage that is off, or a tremolo at depth 0, adds nothing.
    const Case cases[] {
        { "nothing that repeats", { { P::delayEnabled, 0.0f }, { P::reverbEnabled, 0.0f }, { P::modEnabled, 0.0f } }, 0.0, 0.01 },
        { "a free delay of 2 s", { { P::delayEnabled, 1.0f }, { P::reverbEnabled, 0.0f }, { P::modEnabled, 0.0f },
                                    { P::delaySync, 0.0f }, { P::delayTime, 2000.0f } }, 2.0, 2.01 },
        { "a whole note synced at 20 BPM", { { P::delayEnabled, 1.0f }, { P::reverbEnabled, 0.0f }, { P::modEnabled, 0.0f },
                                             { P::delaySync, 1.0f }, { P::delayDivision, 100.0f }, { P::tempoBpm, 20.0f } }, 12.0, 12.01 },
        { "a switched-off delay adds nothing", { { P::delayEnabled, 0.0f }, { P::reverbEnabled, 0.0f }, { P::modEnabled, 0.0f },
                                                 { P::delaySync, 0.0f }, { P::delayTime, 2000.0f } }, 0.0, 0.01 },
        { "the reverb's pre-delay and path", { { P::delayEnabled, 0.0f }, { P::reverbEnabled, 1.0f }, { P::modEnabled, 0.0f },
                                               { P::reverbPredelay, 200.0f } }, 0.2 + 0.33, 1.0 },
        { "a tremolo's slow cycle", { { P::delayEnabled, 0.0f }, { P::reverbEnabled, 0.0f }, { P::modEnabled, 1.0f },
                                      { P::modTremSync, 0.0f }, { P::modTremRate, 0.5f }, { P::modTremDepth, 100.0f } }, 2.0, 2.01 },
        { "a still tremolo adds nothing", { { P::delayEnabled, 0.0f }, { P::reverbEnabled, 0.0f }, { P::modEnabled, 1.0f },
                                            { P::modTremSync, 0.0f }, { P::modTremRate, 0.5f }, { P::modTremDepth, 0.0f } }, 0.0, 0.01 },
        { "gaps in a row add up", { { P::delayEnabled, 1.0f }, { P::reverbEnabled, 1.0f }, { P::modEnabled, 0.0f },
                                    { P::delaySync, 0.0f }, { P::delayTime, 2000.0f }, { P::reverbPredelay, 200.0f } }, 2.53, 3.0 },
    };

    for (const auto& c : cases)
    {
        auto values = defaults();
        for (const auto& [index, value] : c.set)
            values[(size_t) index] = value;

        const double gap = suvel::longestEchoGapSeconds (values);
        EXPECT_GE (gap, c.atLeast) << c.name;
        EXPECT_LT (gap, c.below) << c.name;
    }
}
