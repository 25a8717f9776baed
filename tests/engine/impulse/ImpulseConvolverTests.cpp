/*
 * Tests the impulse convolver against a plain direct convolution and against itself. makeResponse
 * builds seeded, decaying noise responses. prepareImpulseResponse resamples and levels them for
 * the session rate, and ImpulseKernel::make turns the result into what load, install and clear
 * hand to the convolver. The run and runSlots helpers feed signals through process or processSlots
 * in fixed slices, so the same input can be compared across block sizes, slot layouts, hand-over
 * times and ring preparation. Other tests cover latency, clicks, non-finite input, restart after
 * idle and the level the preparation gives.
 */
#include "ImpulseFiles.h"
#include "engine/impulse/ImpulseConvolver.h"
#include "engine/impulse/ImpulseResponseLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

using suvel::test::Signal;
using suvel::test::directConvolution;
using suvel::test::guitarLike;

/** A cabinet-like response at its own rate: a decaying noise burst, each channel its own. */
suvel::ImpulseResponse makeResponse (int channels, double rate, double seconds, unsigned seed)
{
    suvel::ImpulseResponse response;
    response.sampleRate = rate;
    // The length is rounded from seconds at the given rate, so 0.1 s at 44.1 kHz gives 4410
    // samples.
    response.samples.setSize (channels, (int) std::lround (seconds * rate));
    // A fixed seed makes every response repeatable. All channels draw from one generator in turn,
    // so each channel gets its own draws.
    std::mt19937 random (seed);
    std::normal_distribution<float> noise;

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < response.samples.getNumSamples(); ++i)
            response.samples.setSample (c, i, noise (random) * (float) std::exp (-i / (0.02 * rate)));

    return response;
}

/** Runs the signal through in slices of `block` samples, after `lead` samples of silence that let
    a crossfade from nothing finish. */
Signal run (suvel::ImpulseConvolver& convolver, const Signal& input, int block, int lead)
{
    std::vector<float> left ((size_t) std::max (block, 1)), right (left.size());

    // Silence goes in, in slices of at most maxSliceSize, and its output is discarded. The
    // measured run then starts from an all-zero history, as the direct convolution assumes.
    for (int done = 0; done < lead;)
    {
        const int n = std::min (suvel::maxSliceSize, lead - done);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        // Freshly constructed vectors are zero-filled, so each slice fed here is silence.
        std::vector<float> l ((size_t) n), r ((size_t) n);
        convolver.process ({ l.data(), r.data(), n });
        done += n;
    }

    Signal output (2, std::vector<float> (input[0].size()));
    const int length = (int) input[0].size();

    // The last slice takes what is left. For example, 7200 samples in blocks of 2048 end with a
    // slice of 1056.
    for (int start = 0; start < length; start += block)
    {
        const int n = std::min (block, length - start);
        std::copy_n (input[0].begin() + start, n, left.begin());
        std::copy_n (input[1].begin() + start, n, right.begin());
        // Processing is in place: the slice's buffers go in as input and come back as output.
        convolver.process ({ left.data(), right.data(), n });
        std::copy_n (left.begin(), n, output[0].begin() + start);
        std::copy_n (right.begin(), n, output[1].begin() + start);
    }

    return output;
}

TEST (ImpulseConvolverTest, EqualsDirectConvolutionAtEveryRateAndBlockSize)
{
    // 2 × 4800 + 128 = 9728 samples of silence before the measured signal.
    const int leadSamples = 2 * 4800 + 128; // longer than any crossfade here

    // Mono and stereo responses at three session rates. The response seed differs with the channel
    // count.
    for (int channels : { 1, 2 })
    {
        for (double rate : { 44100.0, 48000.0, 96000.0 })
        {
            // Recorded at 44.1 kHz, so resampled at two of the three rates.
            const auto prepared = suvel::prepareImpulseResponse (makeResponse (channels, 44100.0, 0.1, 7u + (unsigned) channels), rate);
            const auto input = guitarLike (rate, (int) (0.15 * rate), 3u);
            // The reference output, computed from the prepared response. Its peak sets the scale
            // for the error measured below.
            const auto expected = directConvolution (input, prepared);
            double peak = 0.0;

            for (const auto& side : expected)
                for (float v : side)
                    peak = std::max (peak, (double) std::abs (v));

            for (int block : { 1, 17, 64, 512, 2048 })
            {
                SCOPED_TRACE (testing::Message() << channels << " channel(s) at " << rate << " Hz in blocks of " << block);
                // A new convolver for each block size, so no state carries from one run into the
                // next.
                suvel::ImpulseConvolver convolver;
                convolver.prepare (rate);
                convolver.load (suvel::ImpulseKernel::make (prepared));
                const auto output = run (convolver, input, block, leadSamples);
                double worst = 0.0;

                for (int c = 0; c < 2; ++c)
                    for (size_t i = 0; i < input[0].size(); ++i)
                        worst = std::max (worst, (double) std::abs (output[(size_t) c][i] - expected[(size_t) c][i]));

                // The worst error must lie more than 100 dB below the reference peak, that is
                // worst / peak < 1e-5.
                EXPECT_LT (20.0 * std::log10 (worst / peak), -100.0);
            }
        }
    }
}

TEST (ImpulseConvolverTest, AddsNoLatency)
{
    // A response that is one sample at its start: the output is the input, sample for sample.
    juce::AudioBuffer<float> identity (1, 2000);
    identity.clear();
    // Only sample 0 is 1. The buffer goes straight to ImpulseKernel::make, without passing through
    // prepareImpulseResponse.
    identity.setSample (0, 0, 1.0f);
    const auto input = guitarLike (48000.0, 3000, 5u);

    suvel::ImpulseConvolver convolver;
    convolver.prepare (48000.0);
    convolver.load (suvel::ImpulseKernel::make (identity));
    // A 4800-sample lead of silence, then blocks of 17. Any delay would show as a mismatch from
    // the first compared sample.
    const auto output = run (convolver, input, 17, 4800);

    // ASSERT stops at the first mismatch and reports its index, rather than failing thousands of
    // times.
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_NEAR (output[(size_t) c][i], input[(size_t) c][i], 1.0e-6f) << "at " << i;
}

TEST (ImpulseConvolverTest, MonoResponseOnEqualSidesGivesEqualSides)
{
    const auto prepared = suvel::prepareImpulseResponse (makeResponse (1, 48000.0, 0.2, 11u), 48000.0);
    auto input = guitarLike (48000.0, 20000, 9u);
    // A one-channel response serves both sides. With equal inputs the two outputs may differ only
    // by rounding, at most 1e-5.
    input[1] = input[0];

    suvel::ImpulseConvolver convolver;
    convolver.prepare (48000.0);
    convolver.load (suvel::ImpulseKernel::make (prepared));
    const auto output = run (convolver, input, 64, 0);

    for (size_t i = 0; i < input[0].size(); ++i)
        ASSERT_NEAR (output[0][i], output[1][i], 1.0e-5f) << "at " << i;
}

float impulseConvolverLargestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float largest = 0.0f;

    // Starts at 1 or later, so x[i - 1] stays in range. A range of fewer than two samples returns
    // 0.
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));

    return largest;
}

TEST (ImpulseConvolverTest, LoadReplaceAndClearAreClickFree)
{
    constexpr double rate = 48000.0;
    const auto first = suvel::prepareImpulseResponse (makeResponse (2, rate, 0.2, 21u), rate);
    // The replacement is mono and recorded at 44.1 kHz, so the hand-over also changes the channel
    // count and passes through resampling.
    const auto second = suvel::prepareImpulseResponse (makeResponse (1, 44100.0, 0.3, 22u), rate);
    // phase is 48000 samples. The load, replace and clear therefore fall at samples 0, 48000 and
    // 96000, and the 192000-sample input splits into exactly 3000 slices of 64.
    const int phase = (int) rate; // one second per phase
    const auto input = guitarLike (rate, 4 * phase, 13u);

    // The steady sound of each response alone, from its second half-second on.
    auto steadyStep = [&] (const juce::AudioBuffer<float>& response)
    {
        suvel::ImpulseConvolver convolver;
        convolver.prepare (rate);
        convolver.load (suvel::ImpulseKernel::make (response));
        const auto output = run (convolver, input, 64, 0);
        return std::max (impulseConvolverLargestStep (output[0], (size_t) phase / 2, output[0].size()),
                         impulseConvolverLargestStep (output[1], (size_t) phase / 2, output[1].size()));
    };
    // The largest sample-to-sample step each response gives on its own, measured from sample 24000
    // on. Every step of the sequence below may be at most 1.5 times this.
    const float steady = std::max (steadyStep (first), steadyStep (second));

    suvel::ImpulseConvolver convolver;
    convolver.prepare (rate);
    Signal output (2, std::vector<float> (input[0].size()));
    std::vector<float> left (64), right (64);

    for (int start = 0; start < 4 * phase; start += 64)
    {
        // 64 * (phase / 64) rounds each second down to a slice start, so each event lands exactly
        // on one 64-sample slice.
        if (start == 0)
            convolver.load (suvel::ImpulseKernel::make (first));   // load
        else if (start == 64 * (phase / 64))
            convolver.load (suvel::ImpulseKernel::make (second));  // replace
        else if (start == 64 * (2 * phase / 64))
            convolver.clear();                                      // clear

        std::copy_n (input[0].begin() + start, 64, left.begin());
        std::copy_n (input[1].begin() + start, 64, right.begin());
        convolver.process ({ left.data(), right.data(), 64 });
        std::copy_n (left.begin(), 64, output[0].begin() + start);
        std::copy_n (right.begin(), 64, output[1].begin() + start);
    }

    for (int c = 0; c < 2; ++c)
        EXPECT_LE (impulseConvolverLargestStep (output[(size_t) c], 0, output[0].size()), 1.5f * steady) << "channel " << c;

    // Cleared: silence once the fade has passed.
    EXPECT_EQ (impulseConvolverLargestStep (output[0], (size_t) (3 * phase), output[0].size()), 0.0f);
    // A zero largest step from sample 144000 on, together with a zero last sample, means the final
    // second is exactly 0 throughout.
    EXPECT_EQ (output[0].back(), 0.0f);
}

/** Both slots of a two-slot convolver over the input in slices of `block`, with `events` (a
    sample, a slot and a response, null to clear) handed over at the first slice starting there or
    after; per slot, the two channels one after the other. */
struct SlotEvent
{
    int at, slot;
    const juce::AudioBuffer<float>* response;
};

std::vector<Signal> runSlots (const Signal& input, int block, const std::vector<SlotEvent>& events)
{
    // Two slots share one input. Each slot writes its own StereoSlice into outputs[slot].
    suvel::ImpulseConvolver convolver (2);
    convolver.prepare (48000.0);
    std::vector<Signal> outputs (2, Signal (2, std::vector<float> (input[0].size())));
    const int length = (int) input[0].size();
    // Events must be sorted by at. next only moves forward, and every event due by a slice's start
    // is applied before that slice, in list order.
    size_t next = 0;

    for (int start = 0; start < length; start += block)
    {
        for (; next < events.size() && events[next].at <= start; ++next)
        {
            if (events[next].response != nullptr)
                convolver.load (suvel::ImpulseKernel::make (*events[next].response), events[next].slot);
            else
                convolver.clear (events[next].slot);
        }

        const int n = std::min (block, length - start);
        // The output vectors start zeroed. Each slot's slice points at the same offset in its own
        // pair of channels.
        const suvel::StereoSlice slices[2] = { { outputs[0][0].data() + start, outputs[0][1].data() + start, n },
                                               { outputs[1][0].data() + start, outputs[1][1].data() + start, n } };
        // Both slots read the same input pointers in a single call.
        convolver.processSlots (input[0].data() + start, input[1].data() + start, slices);
    }

    return outputs;
}

// The slots share the input's transforms: each plays what a convolver of its own would, to the
// bit, whether the other is empty, longer or shorter, mono or stereo, or changes meanwhile, and
// at every block size.
TEST (ImpulseConvolverTest, EachSlotPlaysAsAConvolverOfItsOwn)
{
    constexpr double rate = 48000.0;
    const auto shortStereo = suvel::prepareImpulseResponse (makeResponse (2, rate, 0.03, 51u), rate);
    const auto longMono = suvel::prepareImpulseResponse (makeResponse (1, rate, 0.25, 52u), rate);
    const auto other = suvel::prepareImpulseResponse (makeResponse (2, rate, 0.1, 53u), rate);
    // 24000 samples, a multiple of 64, so the fixed 64-sample slices of the single-slot runs below
    // end exactly at the input's end.
    const auto input = guitarLike (rate, 24000, 17u);

    struct Case
    {
        const char* what;
        std::vector<SlotEvent> events;
    };

    // The event times 4096, 6144, 8192 and 14336 are multiples of 2048. At every block size tried
    // except 17, each event therefore falls exactly on a slice start.
    const Case cases[] = {
        { "the first slot alone", { { 0, 0, &shortStereo } } },
        { "the second slot alone", { { 0, 1, &longMono } } },
        { "a short stereo and a long mono response", { { 0, 0, &shortStereo }, { 0, 1, &longMono } } },
        { "the second slot loaded, replaced and cleared while the first plays",
          { { 0, 0, &longMono }, { 4096, 1, &shortStereo }, { 8192, 1, &other }, { 14336, 1, nullptr } } },
        { "the first slot cleared while the second plays", { { 0, 0, &other }, { 0, 1, &shortStereo }, { 6144, 0, nullptr } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto reference = runSlots (input, 64, c.events);

        for (int slot = 0; slot < 2; ++slot)
        {
            // The same slot's events on a convolver of its own.
            suvel::ImpulseConvolver alone;
            alone.prepare (rate);
            // Starts as a copy of the input and is processed in place, with the same slicing and
            // event timing as the two-slot run.
            Signal expected = input;
            size_t next = 0;

            for (int start = 0; start < (int) input[0].size(); start += 64)
            {
                // Only this slot's events are applied. The other slot's events are skipped but
                // still consumed, which keeps next in step with the list.
                for (; next < c.events.size() && c.events[next].at <= start; ++next)
                    if (c.events[next].slot == slot)
                    {
                        if (c.events[next].response != nullptr)
                            alone.load (suvel::ImpulseKernel::make (*c.events[next].response));
                        else
                            alone.clear();
                    }

                alone.process ({ expected[0].data() + start, expected[1].data() + start, 64 });
            }

            // Float vectors compared with EXPECT_EQ must be bit-identical, with no tolerance.
            EXPECT_EQ (reference[(size_t) slot], expected) << "slot " << slot;
        }

        // The two-slot result itself must not change with the block size.
        for (int block : { 1, 17, 512, 2048 })
            EXPECT_EQ (runSlots (input, block, c.events), reference) << "blocks of " << block;
    }
}

TEST (ImpulseConvolverTest, RestartAfterFallingIdlePlaysAsAFreshConvolver)
{
    // As the cabinet runs it: played, cleared, run until idle and reset there; then responses
    // arrive again. The rings still hold the first run's input, which must never be heard.
    constexpr double rate = 48000.0;
    const auto stereo = suvel::prepareImpulseResponse (makeResponse (2, rate, 0.3, 61u), rate);
    const auto mono = suvel::prepareImpulseResponse (makeResponse (1, rate, 0.2, 62u), rate);
    const auto before = guitarLike (rate, 30000, 63u);
    const auto after = guitarLike (rate, 24000, 64u);

    const auto play = [] (suvel::ImpulseConvolver& convolver, const Signal& input, int block)
    {
        // The output buffers of both slots start as copies of the input.
        std::vector<Signal> out (2, input);

        for (int start = 0; start < (int) input[0].size(); start += block)
        {
            const int n = std::min (block, (int) input[0].size() - start);
            const suvel::StereoSlice slices[] = { { out[0][0].data() + start, out[0][1].data() + start, n },
                                                  { out[1][0].data() + start, out[1][1].data() + start, n } };
            convolver.processSlots (input[0].data() + start, input[1].data() + start, slices);
        }

        return out;
    };

    for (int block : { 17, 128 })
    {
        SCOPED_TRACE (block);
        suvel::ImpulseConvolver played (2), fresh (2);
        // Both are prepared the same way, so they differ only in what played has been through.
        played.prepareWithRingsOnDemand (rate);
        fresh.prepareWithRingsOnDemand (rate);
        played.load (suvel::ImpulseKernel::make (stereo), 0);
        played.load (suvel::ImpulseKernel::make (mono), 1);
        play (played, before, block);
        played.clear (0);
        played.clear (1);

        // Keeps feeding block-long pieces of before, starting at 0, block, 2·block and so on,
        // wrapping at 20000, until the convolver reports idle. before has 30000 samples, so no
        // piece runs past its end.
        for (int start = 0; ! played.isIdle(); start = (start + block) % 20000)
            play (played, { std::vector<float> (before[0].begin() + start, before[0].begin() + start + block),
                            std::vector<float> (before[1].begin() + start, before[1].begin() + start + block) },
                  block);

        // After reset, the comparison below requires that nothing of the earlier input is heard.
        played.reset();

        for (auto* convolver : { &played, &fresh })
        {
            // The responses go to the slots swapped from the first run, on both convolvers in the
            // same order.
            convolver->load (suvel::ImpulseKernel::make (mono), 0);
            convolver->load (suvel::ImpulseKernel::make (stereo), 1);
        }

        // Compared bit for bit: a restarted convolver must match a fresh one exactly.
        EXPECT_EQ (play (played, after, block), play (fresh, after, block));
    }
}

TEST (ImpulseConvolverTest, NonFiniteInputLeavesNothingBehind)
{
    const auto prepared = suvel::prepareImpulseResponse (makeResponse (2, 48000.0, 0.1, 31u), 48000.0);
    suvel::ImpulseConvolver convolver;
    convolver.prepare (48000.0);
    convolver.load (suvel::ImpulseKernel::make (prepared));
    // 20000 zeros, with a NaN on the left at sample 100 and an infinity on the right at sample
    // 200.
    Signal input (2, std::vector<float> (20000, 0.0f));
    input[0][100] = std::numeric_limits<float>::quiet_NaN();
    input[1][200] = std::numeric_limits<float>::infinity();
    // 20000 is not a multiple of 64, so the run ends with a 32-sample slice.
    const auto output = run (convolver, input, 64, 0);

    // Every output sample must be finite, both before and after the bad samples.
    for (const auto& side : output)
        for (float v : side)
            ASSERT_TRUE (std::isfinite (v));
}

TEST (ImpulseConvolverTest, RingsMadeOnDemandPlayAsRingsMadeAhead)
{
    // Rings left to the first hand-over: silence until then, and from then on the same output, to
    // the bit, as rings made by prepare (the owner runs the convolver only once a response comes).
    const auto prepared = suvel::prepareImpulseResponse (makeResponse (2, 48000.0, 0.3, 51u), 48000.0);
    const auto input = guitarLike (48000.0, 30000, 52u);

    for (bool install : { false, true })
    {
        suvel::ImpulseConvolver ahead, onDemand;
        ahead.prepare (48000.0);
        onDemand.prepareWithRingsOnDemand (48000.0);

        // Real input goes in before any response has arrived, and it must come out as exact zeros.
        std::vector<float> left (input[0].begin(), input[0].begin() + 64), right (left);
        onDemand.process ({ left.data(), right.data(), 64 });
        EXPECT_EQ (left, std::vector<float> (64, 0.0f));
        // Reset after the probe, so the comparison below starts both convolvers from no history.
        onDemand.reset();

        // Each pass uses one hand-over path, install or load, on both convolvers.
        for (auto* convolver : { &ahead, &onDemand })
        {
            if (install)
                convolver->install (suvel::ImpulseKernel::make (prepared));
            else
                convolver->load (suvel::ImpulseKernel::make (prepared));
        }

        // The two outputs must be equal to the bit, in blocks of 17.
        EXPECT_EQ (run (onDemand, input, 17, 0), run (ahead, input, 17, 0)) << (install ? "installed" : "loaded");

        // Prepared again at another rate, the rings made are sized for it.
        ahead.prepare (96000.0);
        onDemand.prepareWithRingsOnDemand (96000.0);
        const auto again = suvel::prepareImpulseResponse (makeResponse (1, 48000.0, 0.3, 53u), 96000.0);
        for (auto* convolver : { &ahead, &onDemand })
            convolver->install (suvel::ImpulseKernel::make (again));
        EXPECT_EQ (run (onDemand, input, 64, 0), run (ahead, input, 64, 0)) << (install ? "installed" : "loaded");
    }
}

TEST (ImpulseResponseLevelTest, EqualEnergyWhateverTheResponsesLevelAndRate)
{
    // The same response at two levels and two recording rates plays at one power at each session rate.
    for (double sessionRate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<double> powers;

        // Two recorded rates and two gains, 300 times apart, give four prepared responses per
        // session rate.
        for (double recorded : { 44100.0, 96000.0 })
        {
            for (float level : { 0.01f, 3.0f })
            {
                auto response = makeResponse (1, recorded, 0.1, 41u);
                response.samples.applyGain (level);
                const auto prepared = suvel::prepareImpulseResponse (response, sessionRate);
                double energy = 0.0;

                for (int i = 0; i < prepared.getNumSamples(); ++i)
                    energy += (double) prepared.getSample (0, i) * prepared.getSample (0, i);

                // Scaled by sessionRate / 48000: doubled at 96 kHz, multiplied by 0.91875 at 44.1
                // kHz. After scaling, every combination must reach the same reference energy
                // within 1e-3.
                powers.push_back (energy * sessionRate / 48000.0);
            }
        }

        for (double p : powers)
            EXPECT_NEAR (p, suvel::impulseResponseReferenceEnergy, 1.0e-3) << sessionRate;
    }
}

} // namespace
