// Every factory preset rendered through the processor: bounded, finite output,
// and the clean bank measurably cleaner than the drive and lead banks.

#include "RegistryTotals.h"
#include "TestSupport.h"

#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <vector>

namespace
{
constexpr double factorySoundRate = 48000.0;
constexpr int factorySoundBlockSize = 512;

/** A few plucked notes (a Karplus-Strong string), the way a guitar DI track looks. */
std::vector<float> pluckedPhrase (float peak, int length)
{
    std::vector<float> out ((size_t) length, 0.0f);
    juce::Random random (1234);
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    // The six notes split the length equally: 2 s at 48 kHz gives 16000 samples each, so they
    // never overlap.
    const int noteLength = length / 6;

    for (int n = 0; n < 6; ++n)
    {
        // The delay line is one period long and filled with noise, and its length sets the pitch:
        // at 82.41 Hz it is round(48000 / 82.41) = 582 samples.
        const int period = (int) std::round (factorySoundRate / notes[n]);
        std::vector<float> line ((size_t) period);
        for (auto& s : line)
            s = random.nextFloat() * 2.0f - 1.0f;

        for (int i = 0, p = 0; i < noteLength; ++i, p = (p + 1) % period)
        {
            const auto next = line[(size_t) ((p + 1) % period)];
            out[(size_t) (n * noteLength + i)] += line[(size_t) p];
            // Averaging each sample with its neighbour low-passes the line, and the factor 0.498,
            // just under 0.5, loses energy on every pass, so the note decays.
            line[(size_t) p] = 0.498f * (line[(size_t) p] + next);
        }
    }

    // Scales the whole phrase so that its largest sample is exactly peak.
    float maxAbs = 0.0f;
    for (auto s : out)
        maxAbs = std::max (maxAbs, std::abs (s));
    for (auto& s : out)
        s *= peak / maxAbs;
    return out;
}

class FactorySound : public suvel::test::ProcessorFixture
{
protected:
    void SetUp() override
    {
        processor->setPlayConfigDetails (2, 2, factorySoundRate, factorySoundBlockSize);
        processor->prepareToPlay (factorySoundRate, factorySoundBlockSize);
    }

    void TearDown() override { processor->releaseResources(); }

    /** Renders a mono input (fed to both inputs) and returns both output channels. */
    std::array<std::vector<float>, 2> render (const std::vector<float>& input)
    {
        std::array<std::vector<float>, 2> out;
        juce::AudioBuffer<float> buffer (2, factorySoundBlockSize);
        juce::MidiBuffer midi;

        // When the input is not a multiple of 512 the last block is shorter. setSize keeps the
        // allocation, and both channels get the same mono samples before processing in place.
        for (size_t start = 0; start < input.size(); start += factorySoundBlockSize)
        {
            const int n = (int) std::min<size_t> (factorySoundBlockSize, input.size() - start);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + start, n);
            processor->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out[(size_t) ch].insert (out[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        }
        return out;
    }

    /** Power around one frequency of a windowed signal: DFT bins within +-4 Hz
        (chorus and tremolo spread the partials a little). */
    static double bandPower (const std::vector<double>& x, double frequency)
    {
        // Adds the power of nine single-frequency DFT bins, from f - 4 to f + 4 Hz in 1 Hz steps.
        // Each bin uses a running phasor multiplied by e^(-iw) per sample instead of a sin and cos
        // per sample.
        double power = 0.0;
        for (int offset = -4; offset <= 4; ++offset)
        {
            const double w = juce::MathConstants<double>::twoPi * (frequency + offset) / factorySoundRate;
            const std::complex<double> step (std::cos (w), -std::sin (w));
            std::complex<double> phasor (1.0, 0.0), sum;
            for (auto s : x)
            {
                sum += s * phasor;
                phasor *= step;
            }
            power += std::norm (sum);
        }
        return power;
    }

    /** Total harmonic distortion of a steady 220 Hz tone: harmonics 2 to 8 against the fundamental. */
    double thd (int presetIndex)
    {
        EXPECT_TRUE (processor->getSound().applyPreset (presetIndex));
        const double f0 = 220.0;
        // A 1.5 s sine at amplitude 0.25. The first half second is rendered but not analysed.
        std::vector<float> tone ((size_t) (1.5 * factorySoundRate));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * f0 * (double) i / factorySoundRate);

        const auto out = render (tone);
        const int n = (int) factorySoundRate; // the last second: one-hertz bins, 220 Hz on a bin
        double fundamental = 0.0, harmonics = 0.0;
        for (const auto& channel : out)
        {
            std::vector<double> x ((size_t) n);
            const float* tail = channel.data() + channel.size() - (size_t) n;
            for (int i = 0; i < n; ++i)
                x[(size_t) i] = tail[i] * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / n));
            fundamental += bandPower (x, f0);
            for (int h = 2; h <= 8; ++h)
                harmonics += bandPower (x, f0 * h);
        }
        // The square root of the power ratio gives an amplitude ratio, and the 1e-30 floor avoids
        // dividing by zero when there is no fundamental.
        return std::sqrt (harmonics / std::max (1.0e-30, fundamental));
    }
};

TEST_F (FactorySound, EveryPresetGivesFiniteOutputWithinTheCeiling)
{
    const auto list = processor->getLibrary().getPresets();
    ASSERT_EQ (list.size(), suvel::test::factoryPresetCount());
    const auto phrase = pluckedPhrase (0.9f, (int) (2.0 * factorySoundRate));

    for (int index = 0; index < list.size(); ++index)
    {
        SCOPED_TRACE (list[index]["name"].toString().toStdString());
        ASSERT_TRUE (processor->getSound().applyPreset (index));
        // The preset's own output ceiling, stored in dB and converted to linear gain. Peaks may
        // exceed it by at most 1e-4.
        const float ceiling = juce::Decibels::decibelsToGain ((float) (double) list[index]["parameters"]["output.ceiling"]);

        const auto out = render (phrase);
        float peak = 0.0f;
        double energy = 0.0;
        bool finite = true;
        for (const auto& channel : out)
            for (auto s : channel)
            {
                finite = finite && std::isfinite (s);
                peak = std::max (peak, std::abs (s));
                energy += (double) s * s;
            }

        EXPECT_TRUE (finite);
        EXPECT_LE (peak, ceiling + 1.0e-4f);
        EXPECT_GT (energy, 1.0e-3) << "the preset should make a sound";

        // Pushed hotter at both ends, the limiter has to hold the ceiling for this preset's routing.
        processor->getSound().setParameterValue (suvel::ParameterIndex::inputTrim, 12.0f);
        processor->getSound().setParameterValue (suvel::ParameterIndex::outputLevel, 12.0f);
        float hotPeak = 0.0f;
        for (const auto& channel : render (phrase))
            for (auto s : channel)
            {
                EXPECT_TRUE (std::isfinite (s));
                hotPeak = std::max (hotPeak, std::abs (s));
            }
        EXPECT_LE (hotPeak, ceiling + 1.0e-4f);
        // A hot peak under half the ceiling would leave the limiter unexercised, so the output
        // must also come close to the ceiling.
        EXPECT_GT (hotPeak, 0.5f * ceiling) << "hot enough to reach the limiter";
    }
}

TEST_F (FactorySound, CleanPresetsAreCleanerThanDrivesAndLeads)
{
    const auto list = processor->getLibrary().getPresets();
    // Start values that any measurement replaces: the dirtiest clean preset starts at 0, and the
    // least driven drive or lead preset starts at 1e9.
    double dirtiestClean = 0.0, leastDriven = 1.0e9;
    juce::String dirtiestCleanName, leastDrivenName;

    for (int index = 0; index < list.size(); ++index)
    {
        const auto category = list[index]["category"].toString();
        const bool clean = category == "Clean";
        // Presets in other categories take no part in the comparison.
        if (! clean && category != "Drive" && category != "Lead")
            continue;

        const auto distortion = thd (index);
        const auto name = list[index]["name"].toString();
        if (clean && distortion > dirtiestClean)
        {
            dirtiestClean = distortion;
            dirtiestCleanName = name;
        }
        if (! clean && distortion < leastDriven)
        {
            leastDriven = distortion;
            leastDrivenName = name;
        }
    }

    EXPECT_LT (dirtiestClean, leastDriven)
        << "most distorted clean preset " << dirtiestCleanName << " (" << dirtiestClean << "), "
        << "least distorted drive or lead preset " << leastDrivenName << " (" << leastDriven << ")";
    // Beside the ordering there are fixed limits: clean presets stay under 5 % THD, and drive and
    // lead presets stay above 15 %.
    EXPECT_LT (dirtiestClean, 0.05);
    EXPECT_GT (leastDriven, 0.15);
}
} // namespace
