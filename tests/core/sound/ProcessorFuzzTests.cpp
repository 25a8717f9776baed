// The whole processor under random automation, oversampling switches, preset-style changes and
// hostile input (silence, full-scale noise, NaN, infinities, 1e30): every output sample stays
// finite and, with the limiter on and the bypass off, within the ceiling plus the metronome click.
// Fixed seeds and a bounded amount of audio keep the run deterministic and short.

#include "TestSupport.h"

#include "core/parameters/ParameterRegistry.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using suvel::ParameterIndex::globalBypass;
using suvel::ParameterIndex::engineOversampling;

// Peak of one metronome click, added to the output bound because the click is mixed in after the
// ceiling the test checks against.
constexpr float clickPeak = 0.045f;          // loudest metronome click sample
// Two steps of 16-bit quantisation (2 × 1/32768 ≈ 0.000061), so a little dither on top of a
// limited peak does not fail the bound check.
constexpr float ditherAllowance = 2.0f / 32768.0f;

// Every random choice comes from the one `random` engine, so a seed fixes the whole run.
// `samplesRendered` and `loudest` carry over from `fuzz` into the tests, and each test resets
// `samplesRendered` per seed.
class ProcessorFuzz : public suvel::test::ProcessorFixture
{
protected:
    // Only parameters whose registry scope is "P" go into `hostParameters`, so random automation
    // and the default reset touch just those indices.
    void SetUp() override
    {
        for (int i = 0; i < suvel::numParameters; ++i)
            if (suvel::parameterRegistry()[(size_t) i].scope == "P")
                hostParameters.push_back (i);
        limiterIndex = suvel::ParameterIndex::outputLimiter;
        ceilingIndex = suvel::ParameterIndex::outputCeiling;
        // The ceiling's registry maximum is in dB and becomes linear as 10^(dB/20): a maximum of 0
        // dB gives 1.0 and -6 dB gives about 0.501. The loudest allowed ceiling is taken so that
        // any automated ceiling passes.
        loudestCeiling = std::pow (10.0f, suvel::parameterRegistry()[(size_t) ceilingIndex].maximum * 0.05f);
    }

    juce::RangedAudioParameter* hostParameter (int index) const
    {
        // The parameter is looked up by its registry id. When the value tree state has no such id
        // the pointer is null, and `automate` then does nothing.
        return processor->getSound().getValueTreeState().getParameter (suvel::parameterRegistry()[(size_t) index].id);
    }

    /** Host-style automation of one parameter to a random normalised value. */
    void automate (int index)
    {
        if (auto* parameter = hostParameter (index))
            parameter->setValueNotifyingHost (unit());
    }

    // While limiting, the limiter switch and global bypass are kept out of random automation, so
    // the limiter stays on and the bypass stays off and the bound check keeps its meaning.
    bool pinned (int index) const { return limiting && (index == limiterIndex || index == globalBypass); }

    /** Preset-style change: many values between two generation steps, as a preset load does;
        a real factory preset whenever the library has one. */
    void changeLikeAPreset()
    {
        // Half the time, when the library has presets, a random factory preset is applied. The
        // limiter and bypass are then forced back because the preset may set them, and the early
        // return skips the random batch.
        if (const int presets = processor->getLibrary().getPresets().size(); presets > 0 && unit() < 0.5f)
        {
            processor->getSound().applyPreset ((int) (random() % (unsigned) presets));
            if (limiting)
            {
                processor->getSound().setParameterValue (limiterIndex, 1.0f);
                processor->getSound().setParameterValue (globalBypass, 0.0f);
            }
            return;
        }

        // Otherwise one `changeSound` batch moves each unpinned host parameter with a chance of
        // 70% and picks an oversampling choice from 0 to 3.
        processor->getSound().changeSound ([this]
        {
            for (int index : hostParameters)
                if (! pinned (index) && unit() < 0.7f)
                    automate (index);
            processor->getSound().setParameterValue (engineOversampling, (float) (random() % 4));
        });
    }

    void fillInput (juce::AudioBuffer<float>& buffer)
    {
        // One kind is chosen per buffer, so every sample of a block is hostile in the same way.
        // Kind 2 makes about 1 sample in 17 NaN, kind 3 makes about 1 in 13 ±infinity, kind 5
        // makes about 1 in 29 equal to 1e30, and the rest are quiet noise or silence.
        const int kind = (int) (random() % 7);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float x = 0.0f;
                switch (kind)
                {
                    case 0: x = 0.0f; break;                                    // silence
                    case 1: x = unit() * 2.0f - 1.0f; break;            // full-scale noise
                    case 2: x = random() % 17 == 0 ? nan : unit() - 0.5f; break;
                    case 3: x = random() % 13 == 0 ? (random() % 2 ? inf : -inf) : unit() - 0.5f; break;
                    case 4: x = random() % 2 ? 1.0e30f : -1.0e30f; break;
                    case 5: x = random() % 29 == 0 ? 1.0e30f : 0.0f; break;
                    // The index includes `samplesRendered`, so the sine's phase carries on across
                    // blocks, and channel 1 runs at twice the frequency of channel 0.
                    default: x = 0.6f * (float) std::sin (0.05 * (double) (samplesRendered + i) * (c + 1)); break;
                }
                buffer.setSample (c, i, x);
            }
    }

    /** Renders random blocks until `seconds` of audio have passed; checks every output sample. */
    void fuzz (double seconds, double rate)
    {
        processor->prepareToPlay (rate, 1024);
        // The sizes include an empty block, odd sizes, and 1500, which is larger than the 1024
        // passed to `prepareToPlay`.
        const int blockSizes[] = { 0, 1, 7, 64, 128, 333, 512, 1024, 1500 };
        // For example, 3 s at 48000 Hz gives 144000 samples. The loop stops after the first block
        // that reaches or passes it.
        const auto total = (int64_t) (seconds * rate);
        juce::MidiBuffer midi;

        while (samplesRendered < total)
        {
            // With one roll per block: below 0.3 (30%) 1 to 8 random automations, up to 0.33 an
            // oversampling switch, up to 0.36 a preset-style change, up to 0.40 a metronome
            // toggle, and otherwise (60%) no change.
            const float roll = unit();
            if (roll < 0.3f)
                for (int k = 1 + (int) (random() % 8); k > 0; --k)
                {
                    const int index = hostParameters[random() % hostParameters.size()];
                    if (! pinned (index))
                        automate (index);
                }
            else if (roll < 0.33f)
                processor->getSound().setParameterValue (engineOversampling, (float) (random() % 4));
            else if (roll < 0.36f)
                changeLikeAPreset();
            else if (roll < 0.40f)
                processor->getAudioPath().getSharedControls().metronomeEnabled = ! processor->getAudioPath().getSharedControls().metronomeEnabled;

            const int n = blockSizes[random() % std::size (blockSizes)];
            juce::AudioBuffer<float> buffer (2, n);
            fillInput (buffer);

            // Host bypass is used only in the unrestricted run, about one block in ten. A bypassed
            // block would not pass through the limiter that the bound assumes.
            const bool hostBypass = ! limiting && unit() < 0.1f;
            if (hostBypass)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);

            // With a 0 dB maximum the bound is 1.0 + 0.045 + 0.000061 ≈ 1.04506.
            const float bound = loudestCeiling + clickPeak + ditherAllowance;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const float y = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (y)) << "sample " << samplesRendered + i << " channel " << c;
                    if (limiting)
                    {
                        ASSERT_LE (std::abs (y), bound) << "sample " << samplesRendered + i << " channel " << c;
                    }
                    loudest = std::max (loudest, std::abs (y));
                }
            // The count moves on only after the checks, so failure messages give the absolute
            // sample position within the run.
            samplesRendered += n;
        }
    }

    /** After the abuse, a plain tone with ordinary settings must come through again. */
    void expectTheRunningEngineRecovers (double rate)
    {
        // The metronome is switched off and every host parameter is returned to its default, so
        // only the tone under ordinary settings reaches the output.
        processor->getAudioPath().getSharedControls().metronomeEnabled = false;
        const auto defaults = suvel::defaultParameterValues();
        for (int index : hostParameters)
            processor->getSound().setParameterValue (index, defaults[(size_t) index]);

        juce::MidiBuffer midi;
        double energy = 0.0;
        // Two seconds of 256-sample blocks: at 48000 Hz that is 375 blocks. Only the second half
        // adds to `energy`, which leaves time for settling after the abuse.
        const int blocks = (int) (2.0 * rate / 256);
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.3f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (b * 256 + i) / rate));
            processor->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                {
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
                    if (b >= blocks / 2)
                        energy += (double) buffer.getSample (c, i) * buffer.getSample (c, i);
                }
        }
        // This divides by half the blocks × 256 samples × 2 channels, giving a mean square. 1e-4
        // corresponds to an RMS of about 0.01, against about 0.21 for the 0.3 tone.
        EXPECT_GT (energy / (blocks / 2 * 512), 1.0e-4) << "the running engine stayed silent";
    }

    // A fresh distribution is built on each call. It draws uniformly in [0, 1) from the shared
    // engine, so the call order decides every later value.
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (random); }

    std::minstd_rand random;
    std::vector<int> hostParameters;
    int limiterIndex = -1, ceilingIndex = -1;
    float loudestCeiling = 1.0f;
    bool limiting = true;
    int64_t samplesRendered = 0;
    float loudest = 0.0f;
};

TEST_F (ProcessorFuzz, LimitedOutputStaysFiniteAndWithinTheCeiling)
{
    // Seed 23 runs at 96000 Hz and the others at 48000 Hz. The limiter is forced on and the bypass
    // off before each run, because pinning only prevents later changes to them.
    for (unsigned seed : { 11u, 23u, 37u })
    {
        SCOPED_TRACE (seed);
        random.seed (seed);
        samplesRendered = 0;
        limiting = true;
        processor->getSound().setParameterValue (limiterIndex, 1.0f);
        processor->getSound().setParameterValue (globalBypass, 0.0f);
        fuzz (3.0, seed == 23u ? 96000.0 : 48000.0);
        // A peak above 0.5 shows that the input actually pushed the output toward the ceiling
        // rather than staying quiet.
        EXPECT_GT (loudest, 0.5f) << "the fuzz never drove the limiter";
        expectTheRunningEngineRecovers (seed == 23u ? 96000.0 : 48000.0);
    }
}

TEST_F (ProcessorFuzz, UnrestrictedAutomationStaysFinite)
{
    for (unsigned seed : { 5u, 71u })
    {
        SCOPED_TRACE (seed);
        random.seed (seed);
        samplesRendered = 0;
        // With limiting false nothing is pinned and host bypass blocks can occur, so only
        // finiteness is checked.
        limiting = false;
        fuzz (3.0, seed == 5u ? 44100.0 : 48000.0);
        expectTheRunningEngineRecovers (seed == 5u ? 44100.0 : 48000.0);
    }
}

} // namespace
