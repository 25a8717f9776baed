/*
 * Drives the processor through processBlock and processBlockBypassed on synthetic signals and
 * checks latency, bypass alignment, crossfades, the metronome, the tuning mute, block chunking,
 * channel layouts, meters and the pitch tracker. processorAudioRender feeds any input in
 * host-sized blocks and collects both output channels. expectDelayedCopy then demands that input
 * back bit for bit, shifted by getLatencySamples. Many tests render bypassed with a constant 1.0,
 * so any departure from a flat line exposes a crossfade or a ramp. findClicks recovers the
 * metronome's clicks from otherwise silent output.
 */
#include "TestSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using suvel::test::ProcessorFixture;

constexpr double processorAudioPi = 3.14159265358979323846;

struct Channels
{
    std::vector<float> left, right;
};

// Fills both channels with the same value. The fade and mute tests use 1.0 and the metronome tests
// use 0.0, so any deviation from that value comes from the processor.
Channels processorAudioConstant (int length, float value)
{
    return { std::vector<float> ((size_t) length, value), std::vector<float> ((size_t) length, value) };
}

// Builds a deterministic test signal. The left channel is a slow sine of 0.4 plus a stepped
// pattern of up to ±0.05 from (n * 7919) % 13 - 6, which ranges from -6 to 6. The right channel is
// a different sine, so a swapped or duplicated channel shows up.
Channels structured (int length)
{
    Channels c { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (int n = 0; n < length; ++n)
    {
        c.left[(size_t) n] = 0.4f * (float) std::sin (0.021 * n) + 0.05f * (float) ((n * 7919) % 13 - 6) / 6.0f;
        c.right[(size_t) n] = 0.3f * (float) std::sin (0.057 * n + 1.0);
    }
    return c;
}

// Selects processBlock or processBlockBypassed for every block of a render.
enum class Call { process, bypassed };

// Renders the signal through the processor in host blocks of the given size.
Channels processorAudioRender (suvel::SuvelProcessor& processor, const Channels& in, int blockSize, Call call = Call::process)
{
    const int length = (int) in.left.size();
    Channels out { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    // Uses the larger of the input and output channel counts. A fully mono layout therefore gives
    // a one-channel buffer, and the right output is then read from channel 0.
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        // The last block may be shorter: 5000 samples in blocks of 1300 end with a block of 1100.
        const int n = std::min (blockSize, length - start);
        // setSize with avoidReallocating keeps the allocated memory while the buffer shrinks to n
        // samples for a short last block.
        buffer.setSize (channels, n, false, false, true);
        buffer.copyFrom (0, 0, in.left.data() + start, n);
        // Channel 1 exists only when the buffer has two channels. In a mono-in, stereo-out layout
        // it still receives in.right.
        if (channels > 1)
            buffer.copyFrom (1, 0, in.right.data() + start, n);

        if (call == Call::process)
            processor.processBlock (buffer, midi);
        else
            processor.processBlockBypassed (buffer, midi);

        std::copy_n (buffer.getReadPointer (0), n, out.left.data() + start);
        // With one channel the right output repeats the left, so mono tests can check both sides
        // through the same vectors.
        std::copy_n (buffer.getReadPointer (channels > 1 ? 1 : 0), n, out.right.data() + start);
    }

    return out;
}

// Demands exact equality, not a tolerance. The first latency samples must be zero and sample n
// must equal in[n - latency], so the signal must pass through untouched. ASSERT_EQ returns at the
// first mismatch.
void expectDelayedCopy (const std::vector<float>& out, const std::vector<float>& in, int latency, const char* what)
{
    for (size_t n = 0; n < out.size(); ++n)
    {
        const float expected = (int) n >= latency ? in[n - (size_t) latency] : 0.0f;
        ASSERT_EQ (out[n], expected) << what << " at " << n;
    }
}

struct ProcessorAudioTest : public ProcessorFixture
{
    // tempoSource 1 selects the internal tempo. With it, a host tempo of 400 bpm is ignored in
    // HostTempoIsClampedAndIgnoredOnInternal.
    void setInternalTempo (float bpm)
    {
        processor->getSound().setParameterValue (suvel::ParameterIndex::tempoSource, 1.0f);
        processor->getSound().setParameterValue (suvel::ParameterIndex::tempoBpm, bpm);
    }
};

//==============================================================================
// Latency

TEST_F (ProcessorAudioTest, ReportsTheEngineAlignmentPlusTheLimiterLookahead)
{
    // Each rate is prepared afresh, so the latency must follow the rate. The lookahead is 1 ms
    // rounded up: 45 samples at 44.1 kHz and 192 at 192 kHz.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        processor->prepareToPlay (rate, 512);
        const auto& engine = processor->getAudioPath().getEngine (0);
        EXPECT_EQ (processor->getLatencySamples(), engine.maxLatency + engine.lookahead) << rate;
        EXPECT_EQ (engine.lookahead, (int) std::ceil (rate * 0.001)) << rate;

        // Every oversampled amp's latency is its shaper's half sample plus its oversampler's
        // (or 0 while no amplifier is built); the alignment covers the slowest amp plus one.
        int expectedMax = 0;
        for (int i = 0; i < suvel::SoundEngine::numOversampledAmps; ++i)
        {
            const double latency = engine.getOversampledAmpLatency (i);
            if (latency != 0.0)
            {
                // Builds a stereo oversampler of factor 2^i with the half-band equiripple filter
                // only to read its latency. The 0.5 / 2^i term is the shaper's half sample.
                juce::dsp::Oversampling<float> oversampler (2, (size_t) i, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
                oversampler.initProcessing (512);
                EXPECT_NEAR (latency, 0.5 / (1 << i) + (double) oversampler.getLatencyInSamples(), 1.0e-9) << rate << " amp " << i;
            }
            // Each amp counts as its latency rounded up plus one, and an amp that is not built
            // counts as 1. The largest of these must equal maxLatency.
            expectedMax = std::max (expectedMax, (int) std::ceil (latency) + 1);
        }
        EXPECT_EQ (engine.maxLatency, expectedMax) << rate;
    }
}

TEST_F (ProcessorAudioTest, ReportsTheLatencyOfTheAssumedRateBeforeItIsFirstPrepared)
{
    // A fresh processor, asked before any preparation, already says what 48 kHz will give.
    const int beforePreparation = processor->getLatencySamples();
    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (beforePreparation, processor->getLatencySamples());
    // 115 is 48 samples of lookahead at 48 kHz plus an alignment of 67. At 44.1 kHz the same 67
    // plus ceil(44.1) = 45 gives 112.
    EXPECT_EQ (beforePreparation, 115);

    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (processor->getLatencySamples(), 112);
}

TEST_F (ProcessorAudioTest, LatencyDoesNotDependOnTheOversamplingChoice)
{
    processor->prepareToPlay (48000.0, 512);
    const int reported = processor->getLatencySamples();

    // Bypassed, the output is the aligned input. Any change in delay when the oversampling
    // switches would break the delayed copy at a segment join.
    processor->getSound().setParameterValue (suvel::ParameterIndex::globalBypass, 1.0f);
    const auto in = structured (24000);
    std::vector<float> out;

    // Renders four 6000-sample segments, each after setting another oversampling factor. Their
    // left outputs are joined and compared against the whole input.
    for (int segment = 0; segment < 4; ++segment)
    {
        const float factors[] = { 0.0f, 3.0f, 2.0f, 1.0f };
        processor->getSound().setParameterValue (suvel::ParameterIndex::engineOversampling, factors[segment]);
        Channels part { { in.left.begin() + segment * 6000, in.left.begin() + (segment + 1) * 6000 },
                        { in.right.begin() + segment * 6000, in.right.begin() + (segment + 1) * 6000 } };
        const auto rendered = processorAudioRender (*processor, part, 512);
        out.insert (out.end(), rendered.left.begin(), rendered.left.end());
        // The reported latency must stay the value read before the first switch.
        EXPECT_EQ (processor->getLatencySamples(), reported);
    }

    expectDelayedCopy (out, in.left, reported, "left");
}

//==============================================================================
// Bypass and unsupported rates give the aligned dry signal.

TEST_F (ProcessorAudioTest, BypassedBlocksAreTheInputDelayedByTheReportedLatency)
{
    // Block sizes above, below and not a multiple of 512 must all align the same way.
    for (int blockSize : { 1000, 64, 1300 })
    {
        processor->prepareToPlay (48000.0, blockSize);
        processor->getAudioPath().getSharedControls().metronomeEnabled = true; // silent while bypassed
        const auto in = structured (5000);
        const auto out = processorAudioRender (*processor, in, blockSize, Call::bypassed);
        expectDelayedCopy (out.left, in.left, processor->getLatencySamples(), "left");
        expectDelayedCopy (out.right, in.right, processor->getLatencySamples(), "right");
    }
}

TEST_F (ProcessorAudioTest, UnsupportedRatesRenderTheAlignedDrySignal)
{
    for (double rate : { 22050.0, 384000.0 })
    {
        // 22050 and 384000 Hz are outside the supported rates. Even through processBlock, not the
        // bypassed call, the output must be the dry input delayed by the reported latency.
        processor->prepareToPlay (rate, 512);
        processor->getAudioPath().getSharedControls().metronomeEnabled = true; // silent at an unsupported rate
        const auto in = structured (4000);
        const auto out = processorAudioRender (*processor, in, 700);
        expectDelayedCopy (out.left, in.left, processor->getLatencySamples(), "left");
        expectDelayedCopy (out.right, in.right, processor->getLatencySamples(), "right");
    }
}

//==============================================================================
// Crossfade after multi-value changes.
//
// Rendered bypassed with a constant input the engines' outputs are exactly the aligned
// input, except that the freshly reset incoming engine gives silence until its alignment
// line fills. So a crossfade shows as a dip that follows its weight: 1 - i / fadeLength for
// the first `latency` samples of the fade.

struct FadeProbe
{
    suvel::SuvelProcessor& processor;
    int blockSize;

    // Renders one host block of constant 1.0, bypassed, and returns its left channel.
    std::vector<float> block()
    {
        return processorAudioRender (processor, processorAudioConstant (blockSize, 1.0f), blockSize, Call::bypassed).left;
    }

    // Renders 40 blocks first so that the alignment lines are full and later blocks start flat.
    void warmUp() { processorAudioRender (processor, processorAudioConstant (blockSize * 40, 1.0f), blockSize, Call::bypassed); }
};

// True only if every sample is exactly 1.0, meaning no fade or ramp touched the block.
bool isFlat (const std::vector<float>& x)
{
    for (float v : x)
        if (v != 1.0f)
            return false;
    return true;
}

// For i < latency the incoming engine is still silent, so the output is the outgoing weight 1 - i
// / fadeLength. With a 2400-sample fade, sample 100 gives 1 - 100/2400 ≈ 0.9583. From sample
// latency on, both engines carry the aligned input and the output is 1 again.
void expectFadeStart (const std::vector<float>& x, int latency, int fadeLength, const char* what)
{
    EXPECT_EQ (x[0], 1.0f) << what; // the first sample is entirely the outgoing engine
    for (int i = 1; i < latency; ++i)
        ASSERT_NEAR (x[(size_t) i], 1.0 - (double) i / fadeLength, 2.0e-6) << what << " at " << i;
    EXPECT_EQ (x[(size_t) latency], 1.0f) << what;
}

TEST_F (ProcessorAudioTest, CrossfadeLastsFiftyMilliseconds)
{
    struct Case { double rate; int fadeLength; };
    // Every fade lasts 50 ms: 0.05 × 44100 = 2205, 0.05 × 48000 = 2400 and 0.05 × 192000 = 9600
    // samples.
    for (const auto& c : { Case { 44100.0, 2205 }, Case { 48000.0, 2400 }, Case { 192000.0, 9600 } })
    {
        processor->prepareToPlay (c.rate, 480);
        FadeProbe probe { *processor, 480 };
        probe.warmUp();
        EXPECT_TRUE (isFlat (probe.block()));

        // An empty change still starts a crossfade in the next block.
        processor->getSound().changeSound ([] {});
        expectFadeStart (probe.block(), processor->getLatencySamples(), c.fadeLength, "fade");
    }
}

TEST_F (ProcessorAudioTest, OddGenerationStartsNoFade)
{
    processor->prepareToPlay (48000.0, 480);
    FadeProbe probe { *processor, 480 };
    probe.warmUp();

    // Blocks rendered from inside the changeSound callback must stay flat. The crossfade may begin
    // only after the callback returns.
    processor->getSound().changeSound ([&]
    {
        // A writer is in the middle of its change.
        EXPECT_TRUE (isFlat (probe.block()));
        EXPECT_TRUE (isFlat (probe.block()));
    });

    expectFadeStart (probe.block(), processor->getLatencySamples(), 2400, "after the change");
}

TEST_F (ProcessorAudioTest, TwoChangesWithinFiftyMillisecondsGiveTwoFades)
{
    // Uses 240-sample blocks so that the 2400-sample fade spans exactly 10 blocks.
    processor->prepareToPlay (48000.0, 240);
    FadeProbe probe { *processor, 240 };
    probe.warmUp();
    const int latency = processor->getLatencySamples();

    processor->getSound().changeSound ([] {});
    expectFadeStart (probe.block(), latency, 2400, "first");
    EXPECT_TRUE (isFlat (probe.block()));

    processor->getSound().changeSound ([] {}); // 10 ms into the first fade: waits for it
    // Blocks 2 to 9 are still inside the first fade, but its dip ended after latency samples. The
    // second fade has not begun, so these blocks are flat.
    for (int block = 2; block < 10; ++block)
        EXPECT_TRUE (isFlat (probe.block())) << block;

    // 2400 samples = 10 blocks of 240: the first fade ended, the second starts now.
    expectFadeStart (probe.block(), latency, 2400, "second");
    // After the second fade starts, 20 more blocks stay flat, so no third fade was queued.
    for (int block = 0; block < 20; ++block)
        EXPECT_TRUE (isFlat (probe.block())) << block;
}

TEST_F (ProcessorAudioTest, PresetChangeSwitchesToTheNewValues)
{
    processor->prepareToPlay (48000.0, 512);
    const int trim = suvel::ParameterIndex::inputTrim;
    // Renders with trim still at 0 before the change.
    processorAudioRender (*processor, structured (2000), 512);

    processor->getSound().changeSound ([&] { processor->getSound().setParameterValue (trim, 12.0f); });
    processorAudioRender (*processor, structured (512), 512);

    // The outgoing engine kept rendering the old values.
    EXPECT_FLOAT_EQ (processor->getAudioPath().getEngine (0).getLastSliceValues().start[(size_t) trim], 0.0f);

    // Once that fade is over, the next change resets engineA, which then adopts the new
    // values at once instead of gliding to them.
    processorAudioRender (*processor, structured (3000), 512);
    // 512 + 3000 samples since the first change exceed its 2400-sample fade, so this change no
    // longer waits.
    processor->getSound().changeSound ([] {});
    processorAudioRender (*processor, structured (512), 512);
    EXPECT_FLOAT_EQ (processor->getAudioPath().getEngine (0).getLastSliceValues().start[(size_t) trim], 12.0f);
}

TEST_F (ProcessorAudioTest, StandbyEnginePreparedOnDemandRendersAsOnePreparedAhead)
{
    // A renderer's processor prepares the second engine at the first crossfade; what it plays,
    // through that crossfade and after, is what a host's processor plays to the bit.
    suvel::test::TemporaryFolder otherLibrary;
    // Only this second processor, on its own library, prepares its standby engine on demand.
    auto onDemand = suvel::test::makeProcessor (otherLibrary.getFile());
    onDemand->getAudioPath().setStandbyPreparedOnDemand (true);

    for (auto* p : { processor.get(), onDemand.get() })
    {
        p->getSound().setParameterValue (suvel::ParameterIndex::delayEnabled, 1.0f);
        p->getSound().setParameterValue (suvel::ParameterIndex::reverbEnabled, 1.0f);
        // Both processors are prepared at 96 kHz with delay and reverb on, so their engines hold
        // state that must match.
        p->prepareToPlay (96000.0, 256);
    }

    // Nothing has crossfaded: the second engine still holds the rate it was made with.
    EXPECT_EQ (onDemand->getAudioPath().getEngine (1).sampleRate, 48000.0);
    EXPECT_EQ (processor->getAudioPath().getEngine (1).sampleRate, 96000.0);

    std::vector<Channels> renders;
    for (auto* p : { processor.get(), onDemand.get() })
    {
        auto first = processorAudioRender (*p, structured (6000), 256);
        // The change after 6000 samples triggers the first crossfade, which makes the on-demand
        // processor prepare engine 1 mid-render.
        p->getSound().changeSound ([p] { p->getSound().setParameterValue (suvel::ParameterIndex::inputTrim, 6.0f); });
        auto second = processorAudioRender (*p, structured (12000), 256);
        first.left.insert (first.left.end(), second.left.begin(), second.left.end());
        first.right.insert (first.right.end(), second.right.begin(), second.right.end());
        renders.push_back (std::move (first));
    }

    EXPECT_EQ (onDemand->getAudioPath().getEngine (1).sampleRate, 96000.0);
    // Compares the vectors with operator==, so every sample must be identical.
    EXPECT_EQ (renders[1].left, renders[0].left);
    EXPECT_EQ (renders[1].right, renders[0].right);
}

TEST_F (ProcessorAudioTest, RendererStartsNoTunerThread)
{
    suvel::test::TemporaryFolder otherLibrary;
    auto renderer = suvel::test::makeProcessor (otherLibrary.getFile());
    // Only the second processor is told not to start the tuner thread. Both are then prepared and
    // rendered identically.
    renderer->getAudioPath().setTunerThreadStarted (false);

    for (auto* p : { processor.get(), renderer.get() })
    {
        p->prepareToPlay (48000.0, 256);
        processorAudioRender (*p, structured (4096), 256);
    }

    EXPECT_TRUE (processor->getAudioPath().getPitchTracker().isThreadRunning());
    EXPECT_FALSE (renderer->getAudioPath().getPitchTracker().isThreadRunning());
}

//==============================================================================
// Metronome

struct Click
{
    int onset;        // sample of t = 0
    int length;       // samples from the onset to the last non-zero sample, plus one
    int signChanges;  // of the tone inside the click
    float peak;
};

// Treats each run of non-zero samples as one click. A run ends at the first exact zero, and zero
// samples between runs are skipped.
std::vector<Click> findClicks (const std::vector<float>& x)
{
    std::vector<Click> clicks;
    size_t n = 0;
    while (n < x.size())
    {
        if (x[n] == 0.0f)
        {
            ++n;
            continue;
        }

        // Sets the onset to the sample before the first non-zero one, where the click's tone
        // starts at zero.
        Click c { (int) n - 1, 0, 0, 0.0f };
        size_t end = n;
        float previous = 0.0f;
        while (end < x.size() && x[end] != 0.0f)
        {
            // Counts a sign change only between two non-zero neighbours, so the first sample of a
            // run never counts.
            if (previous != 0.0f && (previous > 0.0f) != (x[end] > 0.0f))
                ++c.signChanges;
            previous = x[end];
            c.peak = std::max (c.peak, std::abs (x[end]));
            ++end;
        }
        c.length = (int) end - c.onset;
        clicks.push_back (c);
        n = end;
    }
    return clicks;
}

// The bypass parameter silences the engines but not the metronome, so the output is the clicks.
std::vector<float> metronomeOutput (suvel::SuvelProcessor& processor, int length, int blockSize = 480)
{
    processor.getSound().setParameterValue (suvel::ParameterIndex::globalBypass, 1.0f);
    // Sets metronomeEnabled to true on every call, so a test that switched it off gets it back on
    // here.
    processor.getAudioPath().getSharedControls().metronomeEnabled = true;
    return processorAudioRender (processor, processorAudioConstant (length, 0.0f), blockSize).left;
}

// Returns the peak of the envelope exp(-120 t) · 0.045 · sin²(π t / 25 ms), sampled at 48 kHz over
// the 1200 samples of one click. Measured peaks must lie between 90% of it and it plus 1e-6.
double clickEnvelopePeak()
{
    double peak = 0.0;
    for (int n = 0; n < 1200; ++n)
    {
        const double t = n / 48000.0, s = std::sin (processorAudioPi * t / 0.025);
        peak = std::max (peak, std::exp (-120.0 * t) * 0.045 * s * s);
    }
    return peak;
}

TEST_F (ProcessorAudioTest, MetronomeClicksOnTheBeatWithAnAccentedFirstBeat)
{
    processor->prepareToPlay (48000.0, 480);
    setInternalTempo (120.0f);
    // At 120 bpm and 48 kHz a beat is 24000 samples. 24000 × 5 + 2000 samples hold onsets 0 to
    // 120000, which is six clicks.
    const auto out = metronomeOutput (*processor, 24000 * 5 + 2000);
    const auto clicks = findClicks (out);

    ASSERT_EQ (clicks.size(), 6u);
    const double envelopePeak = clickEnvelopePeak();
    for (size_t k = 0; k < clicks.size(); ++k)
    {
        // k % 4 == 0 marks clicks 0 and 4 as accented. 2 × 1760 × 0.025 = 88 and 2 × 1320 × 0.025
        // = 66, each one more than the 87 and 65 asserted.
        EXPECT_EQ (clicks[k].onset, 24000 * (int) k) << k;
        EXPECT_EQ (clicks[k].length, 1200) << k; // 25 ms
        // 1760 Hz on beat one, 1320 Hz on the others: 2 x f x 25 ms zero crossings.
        EXPECT_EQ (clicks[k].signChanges, (k % 4 == 0) ? 87 : 65) << k;
        EXPECT_LE (clicks[k].peak, envelopePeak + 1.0e-6) << k;
        EXPECT_GE (clicks[k].peak, 0.9 * envelopePeak) << k;
    }
    EXPECT_EQ (out[0], 0.0f); // the click starts at its zero
}

// Play head that reports only a tempo and leaves the rest of the position unset.
struct TestPlayHead : public juce::AudioPlayHead
{
    double bpm = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }
};

TEST_F (ProcessorAudioTest, HostTempoIsClampedAndIgnoredOnInternal)
{
    struct Case { float source; double hostBpm; int period; };
    // A host tempo of 400 gives a period of 9600 = 48000 × 60 / 300, so it is clamped to 300 bpm.
    // 10 gives 144000, which is 20 bpm, and 90 stays at 32000. With tempoSource 1 the internal 120
    // bpm gives 24000 despite the host's 400.
    const Case cases[] = { { 0.0f, 400.0, 9600 }, { 0.0f, 10.0, 144000 }, { 0.0f, 90.0, 32000 }, { 1.0f, 400.0, 24000 } };

    TestPlayHead head;
    for (const auto& c : cases)
    {
        head.bpm = c.hostBpm;
        processor->setPlayHead (&head);
        processor->prepareToPlay (48000.0, 480);
        processor->getSound().setParameterValue (suvel::ParameterIndex::tempoBpm, 120.0f);
        processor->getSound().setParameterValue (suvel::ParameterIndex::tempoSource, c.source);
        processor->getAudioPath().getSharedControls().metronomeEnabled = false;

        // Two periods plus 2000 samples always hold at least two onsets to measure.
        const auto clicks = findClicks (metronomeOutput (*processor, c.period * 2 + 2000));
        ASSERT_GE (clicks.size(), 2u) << c.hostBpm;
        EXPECT_EQ (clicks[1].onset - clicks[0].onset, c.period) << c.hostBpm << " source " << c.source;
    }
    // Clears the play head, since head lives only in this test.
    processor->setPlayHead (nullptr);
}

TEST_F (ProcessorAudioTest, MetronomeRestartsOnBeatOneAfterBypassAndFinishesItsClick)
{
    processor->prepareToPlay (48000.0, 480);
    setInternalTempo (120.0f);
    metronomeOutput (*processor, 24000 * 2 + 4800); // clicks 1, 2, 3 sounded

    // A bypassed block stops the metronome...
    const auto bypassed = processorAudioRender (*processor, processorAudioConstant (24000, 0.0f), 480, Call::bypassed);
    EXPECT_TRUE (findClicks (bypassed.left).empty());

    // ...and it restarts with an accented click.
    auto resumed = findClicks (metronomeOutput (*processor, 1300));
    ASSERT_EQ (resumed.size(), 1u);
    // Onset 0 with 87 sign changes: the first click after the bypass is the accented one.
    EXPECT_EQ (resumed[0].onset, 0);
    EXPECT_EQ (resumed[0].signChanges, 87);

    // Switched off mid-click, the click runs to its end.
    processor->getAudioPath().getSharedControls().metronomeEnabled = false;
    processorAudioRender (*processor, processorAudioConstant (2400, 0.0f), 480);
    processor->getAudioPath().getSharedControls().metronomeEnabled = true;
    const auto first = processorAudioRender (*processor, processorAudioConstant (240, 0.0f), 240).left;
    processor->getAudioPath().getSharedControls().metronomeEnabled = false;
    // The click begun in the 240-sample block must run its full 1200 samples although the
    // metronome is off. No further click may follow in the next 24000 samples.
    const auto rest = processorAudioRender (*processor, processorAudioConstant (24000, 0.0f), 480).left;
    std::vector<float> joined (first);
    joined.insert (joined.end(), rest.begin(), rest.end());
    const auto clicks = findClicks (joined);
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0].length, 1200);
}

//==============================================================================
// Mute while tuning, block shapes, channels and meters

TEST_F (ProcessorAudioTest, MuteRampTakesFiveMilliseconds)
{
    processor->prepareToPlay (48000.0, 480);
    FadeProbe probe { *processor, 480 };
    probe.warmUp();

    processor->getAudioPath().getSharedControls().muteWhileTuning = true;
    const auto down = probe.block();
    // 240 samples is 5 ms at 48 kHz. Sample i of the ramp down is 1 - (i + 1) / 240, e.g. 0.5 at i
    // = 119, and from sample 240 on the output is exactly 0.
    for (int i = 0; i < 239; ++i)
        ASSERT_NEAR (down[(size_t) i], 1.0 - (i + 1) / 240.0, 1.0e-5) << i;
    for (int i = 240; i < 480; ++i)
        ASSERT_EQ (down[(size_t) i], 0.0f) << i;

    processor->getAudioPath().getSharedControls().muteWhileTuning = false;
    const auto up = probe.block();
    // The ramp back up mirrors the ramp down and holds exactly 1.0 from sample 241 on.
    for (int i = 0; i < 239; ++i)
        ASSERT_NEAR (up[(size_t) i], (i + 1) / 240.0, 1.0e-5) << i;
    for (int i = 241; i < 480; ++i)
        ASSERT_EQ (up[(size_t) i], 1.0f) << i;
}

TEST_F (ProcessorAudioTest, EmptyBlockClearsMetersAndMidi)
{
    processor->prepareToPlay (48000.0, 512);
    processorAudioRender (*processor, structured (2048), 512);
    EXPECT_GT (processor->getAudioPath().getSharedControls().inputPeak[0].load(), 0.0f);

    // A zero-length block that still carries a note-on. processBlock must empty the MIDI and zero
    // both meters although there are no samples.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 0);
    processor->processBlock (empty, midi);

    EXPECT_TRUE (midi.isEmpty());
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (processor->getAudioPath().getSharedControls().inputPeak[(size_t) c].load(), 0.0f);
        EXPECT_EQ (processor->getAudioPath().getSharedControls().outputPeak[(size_t) c].load(), 0.0f);
    }
}

TEST_F (ProcessorAudioTest, LongBlocksAreRenderedInChunksOf512)
{
    // 1300 = 512 + 512 + 276, so the engine's last slice holds 276 samples.
    processor->prepareToPlay (48000.0, 1300);
    const auto in = structured (1300);
    const auto out = processorAudioRender (*processor, in, 1300, Call::bypassed);
    EXPECT_EQ (processor->getAudioPath().getEngine (0).getLastSliceValues().numSamples, 1300 - 2 * 512);
    expectDelayedCopy (out.left, in.left, processor->getLatencySamples(), "left");
}

TEST_F (ProcessorAudioTest, MetersFollowInputAndOutputPeaks)
{
    processor->prepareToPlay (48000.0, 512);
    // Single impulses of opposite sign show that the meters hold absolute peaks per channel. With
    // the 115-sample latency at 48 kHz the delayed impulses land at 215 and 315, inside the
    // 512-sample block, so the output peaks match the input peaks.
    Channels in = processorAudioConstant (512, 0.0f);
    in.left[100] = -0.75f;
    in.right[200] = 0.5f;
    processorAudioRender (*processor, in, 512, Call::bypassed);
    EXPECT_FLOAT_EQ (processor->getAudioPath().getSharedControls().inputPeak[0].load(), 0.75f);
    EXPECT_FLOAT_EQ (processor->getAudioPath().getSharedControls().inputPeak[1].load(), 0.5f);
    EXPECT_FLOAT_EQ (processor->getAudioPath().getSharedControls().outputPeak[0].load(), 0.75f); // the aligned input is still in the block
    EXPECT_FLOAT_EQ (processor->getAudioPath().getSharedControls().outputPeak[1].load(), 0.5f);
}

TEST_F (ProcessorAudioTest, MonoInputFeedsBothSidesAndMonoOutputTakesTheMean)
{
    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    // With one input channel, processorAudioRender still uses two buffer channels and writes
    // in.right into channel 1.
    ASSERT_TRUE (processor->setBusesLayout (monoToStereo));
    processor->prepareToPlay (48000.0, 512);

    auto in = structured (3000);
    const auto out = processorAudioRender (*processor, in, 512, Call::bypassed); // channel 1 holds junk input
    expectDelayedCopy (out.left, in.left, processor->getLatencySamples(), "left");
    // Both outputs must be the delayed left input, because channel 0 feeds both sides.
    expectDelayedCopy (out.right, in.left, processor->getLatencySamples(), "right from channel 0");

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor->setBusesLayout (mono));
    processor->prepareToPlay (48000.0, 512);

    // With mono in and out the buffer has one channel, and the output is compared against the left
    // input.
    const auto monoOut = processorAudioRender (*processor, in, 512, Call::bypassed);
    expectDelayedCopy (monoOut.left, in.left, processor->getLatencySamples(), "mono");
    // Both output meters must read the same value in the mono layout.
    EXPECT_EQ (processor->getAudioPath().getSharedControls().outputPeak[0].load(), processor->getAudioPath().getSharedControls().outputPeak[1].load());
    EXPECT_GT (processor->getAudioPath().getSharedControls().outputPeak[0].load(), 0.0f);
}

TEST_F (ProcessorAudioTest, TunerHearsTheInput)
{
    processor->prepareToPlay (48000.0, 512);
    processor->getAudioPath().getPitchTracker().active = true;

    // 0.2 s of a 196 Hz sine at 48 kHz, identical on both channels.
    Channels in { std::vector<float> (9600), std::vector<float> (9600) };
    for (int n = 0; n < 9600; ++n)
        in.left[(size_t) n] = in.right[(size_t) n] = 0.3f * (float) std::sin (2.0 * processorAudioPi * 196.0 * n / 48000.0);
    processorAudioRender (*processor, in, 512);

    // The tracker writes frequencyHz from its own thread, so the test polls for up to 4 s until
    // the value is non-zero.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (4);
    while (processor->getAudioPath().getPitchTracker().frequencyHz.load() == 0.0f && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    EXPECT_NEAR (processor->getAudioPath().getPitchTracker().frequencyHz.load(), 196.0f, 0.05f);

    // releaseResources must stop the tracker thread and zero both frequency and confidence.
    processor->releaseResources();
    EXPECT_FALSE (processor->getAudioPath().getPitchTracker().isThreadRunning());
    EXPECT_EQ (processor->getAudioPath().getPitchTracker().frequencyHz.load(), 0.0f);
    EXPECT_EQ (processor->getAudioPath().getPitchTracker().confidence.load(), 0.0f);
}

} // namespace
