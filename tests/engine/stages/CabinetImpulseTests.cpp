// The cabinet playing impulse responses in place of its model and microphones.

#include "engine/impulse/ImpulseResponseLevel.h"
#include "engine/stages/CabinetStage.h"
#include "ImpulseFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace suvel
{
namespace
{

using test::Signal;
using test::directConvolution;
using test::guitarLike;

CabinetStage::Settings customSettings()
{
    CabinetStage::Settings s;
    s.model = 3.0f;
    s.room = 35.0f;
    s.mix = SliceRamp::constant (100.0f);
    s.enabled = SliceRamp::constant (1.0f);
    s.levelGain = SliceRamp::constant (0.8f);
    return s;
}

/** A prepared cabinet with the given responses playing from the start (null for an empty slot). */
struct Cabinet
{
    Cabinet (double rate, const juce::AudioBuffer<float>* first, const juce::AudioBuffer<float>* second = nullptr)
    {
        stage.prepare (rate);

        if (first != nullptr)
            stage.getImpulses().install (0, ImpulseKernel::make (*first));
        if (second != nullptr)
            stage.getImpulses().install (1, ImpulseKernel::make (*second));
    }

    Signal run (const Signal& input, int block, const CabinetStage::Settings& settings = customSettings())
    {
        Signal out = input;
        const int length = (int) input[0].size();

        // The engine hands the cabinet slices of at most maxSliceSize.
        for (int start = 0; start < length; start += block)
            for (int at = start; at < std::min (start + block, length); at += maxSliceSize)
            {
                const int n = std::min ({ maxSliceSize, start + block - at, length - at });
                stage.setup (settings);
                stage.process ({ out[0].data() + at, out[1].data() + at, n });
            }

        return out;
    }

    CabinetStage stage;
};

juce::AudioBuffer<float> unitImpulse()
{
    juce::AudioBuffer<float> unit (1, 1);
    unit.setSample (0, 0, 1.0f);
    return unit;
}

double peakOf (const Signal& s)
{
    double peak = 0.0;
    for (const auto& side : s)
        for (float v : side)
            peak = std::max (peak, (double) std::abs (v));
    return peak;
}

/** The largest difference against the reference's peak, in dB. */
double differenceDb (const Signal& output, const Signal& reference)
{
    double worst = 0.0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < output[0].size(); ++i)
            worst = std::max (worst, (double) std::abs (output[(size_t) c][i] - reference[(size_t) c][i]));
    return 20.0 * std::log10 (std::max (worst, 1.0e-30) / peakOf (reference));
}

// The room, the cuts, the level and the mix are linear and act after the response, so the cabinet
// with a response must give what the cabinet with a unit impulse gives for the input convolved
// directly with that response.
TEST (CabinetImpulses, EqualsDirectConvolutionAtEveryRateAndBlockSize)
{
    const auto unit = unitImpulse();

    for (int channels : { 1, 2 })
    {
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            // Recorded at 48 kHz, so resampled at two of the three rates.
            ImpulseResponse recorded;
            recorded.samples = test::cabinetLikeResponse (channels, 48000.0, 0.06, 11u + (unsigned) channels);
            recorded.sampleRate = 48000.0;
            const auto prepared = prepareImpulseResponse (recorded, rate);
            const auto input = guitarLike (rate, (int) (0.12 * rate), 5u);
            const auto expected = Cabinet (rate, &unit).run (directConvolution (input, prepared), 512);

            for (int block : { 1, 17, 64, 512, 2048 })
            {
                SCOPED_TRACE (testing::Message() << channels << " channel(s) at " << rate << " Hz in blocks of " << block);
                EXPECT_LT (differenceDb (Cabinet (rate, &prepared).run (input, block), expected), -100.0);
            }
        }
    }
}

// Two responses blend by the microphone balance; one alone plays alone whatever the balance.
TEST (CabinetImpulses, BalanceBlendsTwoResponsesAndOnePlaysAlone)
{
    const double rate = 48000.0;
    const auto unit = unitImpulse();
    const auto first = test::cabinetLikeResponse (1, rate, 0.04, 3u);
    const auto second = test::cabinetLikeResponse (2, rate, 0.05, 4u);
    const auto input = guitarLike (rate, 6000, 9u);

    struct Case { const char* what; bool first, second; float balance; };
    for (auto c : { Case { "both, even", true, true, 50.0f }, Case { "both, mostly Mic 2", true, true, 80.0f },
                    Case { "Mic 1 alone", true, false, 80.0f }, Case { "Mic 2 alone", false, true, 10.0f } })
    {
        SCOPED_TRACE (c.what);
        auto settings = customSettings();
        settings.micBalance = c.balance;
        const float b = c.balance * 0.01f;
        const float firstGain = c.first ? (c.second ? 1.0f - b : 1.0f) : 0.0f;
        const float secondGain = c.second ? (c.first ? b : 1.0f) : 0.0f;

        auto blended = directConvolution (input, first, firstGain);
        const auto other = directConvolution (input, second, secondGain);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < blended[0].size(); ++i)
                blended[(size_t) ch][i] += other[(size_t) ch][i];

        const auto expected = Cabinet (rate, &unit).run (blended, 512, settings);
        const auto output = Cabinet (rate, c.first ? &first : nullptr, c.second ? &second : nullptr).run (input, 512, settings);
        EXPECT_LT (differenceDb (output, expected), -100.0);
    }
}

// Without a response "Custom IR" is "Obsidian 4x12", sample for sample; with one, the microphone
// positions do nothing.
TEST (CabinetImpulses, CustomWithoutResponseIsTheLastModelAndPositionsDoNothingWithOne)
{
    const double rate = 48000.0;
    const auto input = guitarLike (rate, 8000, 2u);
    auto custom = customSettings();
    auto obsidian = custom;
    obsidian.model = 2.0f;

    EXPECT_EQ (Cabinet (rate, nullptr).run (input, 512, custom), Cabinet (rate, nullptr).run (input, 512, obsidian));

    const auto response = test::cabinetLikeResponse (1, rate, 0.03, 8u);
    auto moved = custom;
    moved.position1 = 5.0f;
    moved.position2 = 95.0f;
    const auto withResponse = Cabinet (rate, &response).run (input, 512, custom);

    EXPECT_EQ (withResponse, Cabinet (rate, &response).run (input, 512, moved));
    EXPECT_NE (withResponse, Cabinet (rate, &response).run (input, 512, obsidian));
}

// The processor's standby engine is reset as it starts a crossfade: a response handed to it while
// it stood by must play from its first sample, not after a partition and a fade.
TEST (CabinetImpulses, AResetPlaysAWaitingResponseAtOnce)
{
    const double rate = 48000.0;
    const auto first = test::cabinetLikeResponse (2, rate, 0.05, 5u);
    const auto second = test::cabinetLikeResponse (1, rate, 0.05, 6u);
    const auto input = guitarLike (rate, 4000, 3u);

    Cabinet waiting (rate, &first);
    waiting.stage.getImpulses().load (0, ImpulseKernel::make (second));
    waiting.stage.reset();

    EXPECT_EQ (waiting.run (input, 512), Cabinet (rate, &second).run (input, 512));
}

float largestStep (const Signal& s, size_t from, size_t to)
{
    float largest = 0.0f;
    for (const auto& side : s)
        for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
            largest = std::max (largest, std::abs (side[i] - side[i - 1]));
    return largest;
}

Signal slicePart (const Signal& s, size_t from, size_t to)
{
    return { std::vector<float> (s[0].begin() + (long) from, s[0].begin() + (long) to),
             std::vector<float> (s[1].begin() + (long) from, s[1].begin() + (long) to) };
}

// While the responses are the whole sound the model and microphones rest; when another model is
// chosen their share falls back and the model returns from rest under that fade. The sound while
// the responses play alone is theirs alone, the return steps no more than either steady sound does,
// and every block size gives the same samples.
TEST (CabinetImpulses, ModelReturnsFromRestWithoutAStep)
{
    const double rate = 48000.0;
    const auto response = test::cabinetLikeResponse (2, rate, 0.05, 12u);
    const auto unit = unitImpulse();
    // A smooth low tone steps little from sample to sample, so a jump between the two sounds stands out.
    Signal input (2, std::vector<float> (24000));
    for (size_t i = 0; i < input[0].size(); ++i)
        for (int c = 0; c < 2; ++c)
            input[(size_t) c][i] = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * (double) i / rate + c)
                                   + 0.2f * (float) std::sin (2.0 * 3.141592653589793 * 330.0 * (double) i / rate);

    const size_t switchAt = 17 * 512; // on a slice boundary at every block size below
    const size_t length = input[0].size();
    const auto custom = customSettings();
    auto modelled = custom;
    modelled.model = 1.0f;

    const auto responsesAlone = Cabinet (rate, &response).run (input, 512, custom);
    const auto modelAlone = Cabinet (rate, &response).run (input, 512, modelled);
    const float steadyStep = std::max (largestStep (responsesAlone, switchAt, length), largestStep (modelAlone, switchAt, length));

    const auto reference = Cabinet (rate, &unit).run (directConvolution (input, response), 512, custom);
    EXPECT_LT (differenceDb (slicePart (responsesAlone, 0, switchAt), slicePart (reference, 0, switchAt)), -100.0);

    Signal first;

    for (int block : { 1, 17, 512 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << block);
        Cabinet cabinet (rate, &response);
        auto output = cabinet.run (slicePart (input, 0, switchAt), block, custom);
        const auto after = cabinet.run (slicePart (input, switchAt, length), block, modelled);

        for (int c = 0; c < 2; ++c)
            output[(size_t) c].insert (output[(size_t) c].end(), after[(size_t) c].begin(), after[(size_t) c].end());

        EXPECT_EQ (slicePart (output, 0, switchAt), slicePart (responsesAlone, 0, switchAt));
        EXPECT_LE (largestStep (output, switchAt - 1, length), 1.05f * steadyStep);

        // Past the 50 ms fade the model alone plays, as it would have from the start but for its
        // filters' memory, which has died away by then.
        const size_t settled = switchAt + (size_t) (0.25 * rate);
        EXPECT_LT (differenceDb (slicePart (output, settled, length), slicePart (modelAlone, settled, length)), -80.0);

        if (first.empty())
            first = output;
        else
            EXPECT_EQ (output, first);
    }
}

} // namespace
} // namespace suvel
