// The engine with impulse responses in its cabinet: the mono shortcut and click-free moves.

#include "core/parameters/ParameterRegistry.h"
#include "engine/SoundEngine.h"
#include "engine/impulse/ImpulseResponseLevel.h"
#include "ImpulseFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{

using suvel::ParameterSnapshot;
using suvel::SoundEngine;
namespace P = suvel::ParameterIndex;

// Every prepared response and every engine run here use this one rate. The block size is 10 ms at
// 48 kHz, and 48000 and 24000 are whole multiples of it.
constexpr double engineImpulseRate = 48000.0;
constexpr int engineImpulseBlockSize = 480;

// Builds a 0.2 s cabinet-like response with the given channel count and seed, tags it with the
// engine's rate and prepares it for that same rate. Different seeds give different responses,
// which the replace case needs.
juce::AudioBuffer<float> preparedResponse (int channels, unsigned seed)
{
    suvel::ImpulseResponse response;
    response.samples = suvel::test::cabinetLikeResponse (channels, engineImpulseRate, 0.2, seed);
    response.sampleRate = engineImpulseRate;
    return suvel::prepareImpulseResponse (response, engineImpulseRate);
}

// A plucked G3 whose harmonics die away, with a short noisy attack.
std::vector<float> engineImpulseRingingNote (int length)
{
    std::vector<float> x ((size_t) length);
    // A fixed seed, so every call gives the same note and renders that differ only in the cabinet
    // can be compared.
    uint32_t noise = 12345u;
    for (int n = 0; n < length; ++n)
    {
        const double t = n / engineImpulseRate;
        double v = 0.0;
        // Harmonic h starts at 1/h and dies at 0.6 + 0.4h per second: the fundamental at 1/s, the
        // eighth harmonic at 3.8/s.
        for (int h = 1; h <= 8; ++h)
            v += std::sin (2.0 * M_PI * 196.0 * h * t) * std::exp (-t * (0.6 + 0.4 * h)) / h;
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the generator divided by 2^24 fall in [0, 1); subtracting 0.5 centres
        // them. The exp(-400 t) envelope leaves about 2% of the attack after 10 ms (e^-4).
        const double attack = ((double) (noise >> 8) / 16777216.0 - 0.5) * std::exp (-t * 400.0);
        x[(size_t) n] = (float) (0.3 * v + 0.2 * attack);
    }
    return x;
}

// The cabinet alone is heard after the input stage.
ParameterSnapshot cabinetOnly (float model)
{
    // Starts from the defaults and turns off every stage but the cabinet, along with the limiter
    // and dither, so the input stage and the cabinet are the only processing left.
    auto p = suvel::defaultParameterValues();
    const auto set = [&p] (int index, float value) { p[(size_t) index] = value; };
    set (P::gateEnabled, 0.0f);
    set (P::ampEnabled, 0.0f);
    set (P::chorusEnabled, 0.0f);
    set (P::modEnabled, 0.0f);
    set (P::delayEnabled, 0.0f);
    set (P::reverbEnabled, 0.0f);
    set (P::outputLimiter, 0.0f);
    set (P::outputDither, 0.0f);
    set (P::cabEnabled, 1.0f);
    set (P::cabModel, model);
    return p;
}

// Compares bit patterns rather than values, so 0.0 and -0.0 count as different. Vectors of
// different sizes fail before any memory is read.
bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

TEST (SoundEngineImpulse, MonoShortcutStaysBitExactWithAMonoResponse)
{
    // A one-channel response, so the cabinet does not itself make the two sides differ.
    const auto response = preparedResponse (1, 21u);
    const int length = 48000;
    const auto note = engineImpulseRingingNote (length);
    auto p = suvel::defaultParameterValues();
    p[(size_t) P::cabModel] = 3.0f;
    // Indexed as [shortcut][channel], with shortcut 0 being the two-channel run.
    std::vector<float> outputs[2][2];
    // Only set from the shortcut run. Without it the equality checks would pass trivially if the
    // shortcut never engaged.
    bool ranMono = false;

    for (int shortcut = 0; shortcut < 2; ++shortcut)
    {
        auto engine = std::make_unique<SoundEngine>();
        engine->prepare (engineImpulseRate);
        engine->setMonoShortcut (shortcut == 1);
        // Installed before the first block, so the response is in place from the very first
        // sample.
        engine->getCabinetImpulses().install (0, suvel::ImpulseKernel::make (response));
        // Both sides get the identical note, which is what lets the shortcut apply.
        auto left = note, right = note;

        for (int start = 0; start < length; start += engineImpulseBlockSize)
        {
            // 48000 samples split into exactly 100 blocks, so the min only matters if the length
            // changes.
            engine->process (left.data() + start, right.data() + start, std::min (engineImpulseBlockSize, length - start), p.data(), false);
            ranMono = ranMono || (shortcut == 1 && engine->didAmplifierRunMono());
        }

        outputs[shortcut][0] = left;
        outputs[shortcut][1] = right;
    }

    EXPECT_TRUE (ranMono);
    EXPECT_TRUE (sameBits (outputs[0][0], outputs[1][0]));
    EXPECT_TRUE (sameBits (outputs[0][1], outputs[1][1]));
}

// Starts at max(1, from), so x[i - 1] never reaches before the start. An empty range gives 0.
float engineImpulseLargestStep (const std::vector<float>& x, int from, int to)
{
    float largest = 0.0f;
    for (int i = std::max (1, from); i < to; ++i)
        largest = std::max (largest, std::abs (x[(size_t) i] - x[(size_t) i - 1]));
    return largest;
}

/** What the cabinet holds and chooses before and after the move. */
struct CabinetState
{
    float model;
    int response; // 0 none, 1 or 2 one of two responses in the first slot
};

struct EngineImpulseMoveCase
{
    const char* what;
    CabinetState from, to;
};

class ImpulseMove : public ::testing::TestWithParam<EngineImpulseMoveCase> {};

// Renders the note; at moveAt the cabinet is given `to` the way a running program gives it: the
// model as a parameter, the response handed over through the slot.
std::vector<float> engineImpulseRender (CabinetState from, CabinetState to, int moveAt, int length)
{
    // Index 0 is an empty buffer, so a CabinetState's response code indexes this array directly: 1
    // is a mono response, 2 a stereo one.
    const juce::AudioBuffer<float> responses[] = { {}, preparedResponse (1, 31u), preparedResponse (2, 32u) };
    auto engine = std::make_unique<SoundEngine>();
    engine->prepare (engineImpulseRate);
    auto& slots = engine->getCabinetImpulses();

    // Before processing begins the response is installed directly. A code of 0 leaves the slot
    // empty.
    if (from.response != 0)
        slots.install (0, suvel::ImpulseKernel::make (responses[from.response]));

    auto left = engineImpulseRingingNote (length), right = left;
    auto p = cabinetOnly (from.model);

    for (int start = 0; start < length; start += engineImpulseBlockSize)
    {
        // Only ever true when moveAt is a multiple of the block size. 24000 / 480 = 50, so the
        // move lands at the start of block 50.
        if (start == moveAt)
        {
            p = cabinetOnly (to.model);
            // When the response code stays the same the slot is left alone, and only the model
            // parameter changes. Otherwise the running engine is handed the change through load or
            // clear.
            if (to.response != from.response)
            {
                if (to.response == 0)
                    slots.clear (0);
                else
                    slots.load (0, suvel::ImpulseKernel::make (responses[to.response]));
            }
        }

        engine->process (left.data() + start, right.data() + start, std::min (engineImpulseBlockSize, length - start), p.data(), false);
    }

    // Only the left channel is compared.
    return left;
}

// The largest sample-to-sample step while the cabinet moves, against the largest step of the
// steady sound at either end over the same stretch.
TEST_P (ImpulseMove, LargestStepStaysNearTheSteadySound)
{
    const auto c = GetParam();
    const int moveAt = 24000, length = 48000;
    const auto moving = engineImpulseRender (c.from, c.to, moveAt, length);
    // The steady renders pass the same state twice, so nothing changes at moveAt. steadyTo runs
    // the target state from the very first sample.
    const auto steadyFrom = engineImpulseRender (c.from, c.from, moveAt, length);
    const auto steadyTo = engineImpulseRender (c.to, c.to, moveAt, length);

    // Both sides are measured over the same stretch as the moving render, from the move to the
    // end. Example: a steady step of 0.02 allows at most 0.03 during the move.
    const float steady = std::max (engineImpulseLargestStep (steadyFrom, moveAt, length), engineImpulseLargestStep (steadyTo, moveAt, length));
    const float moved = engineImpulseLargestStep (moving, moveAt, length);
    EXPECT_LT (moved, 1.5f * steady) << c.what << ": " << moved / steady << " times the steady sound's";
}

// The first two cases change only the model value while response 1 stays installed. The last three
// keep model 3 and load into, replace or clear the slot.
INSTANTIATE_TEST_SUITE_P (ResponsesAndModels, ImpulseMove,
                          ::testing::Values (EngineImpulseMoveCase { "model to response", { 0.0f, 1 }, { 3.0f, 1 } },
                                             EngineImpulseMoveCase { "response to model", { 3.0f, 1 }, { 1.0f, 1 } },
                                             EngineImpulseMoveCase { "load", { 3.0f, 0 }, { 3.0f, 1 } },
                                             EngineImpulseMoveCase { "replace", { 3.0f, 1 }, { 3.0f, 2 } },
                                             EngineImpulseMoveCase { "clear", { 3.0f, 2 }, { 3.0f, 0 } }));

} // namespace
