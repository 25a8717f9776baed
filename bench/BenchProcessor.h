#pragma once

#include "bench/GuitarSignal.h"
#include "core/parameters/ParameterRegistry.h"
#include "plugin/SuvelProcessor.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace suvel::bench
{

constexpr double benchRate = 48000.0;

/** One second of the guitar-like signal at the benchmark rate, looped by the whole-chain benchmarks. */
inline const std::vector<float>& guitarSecond()
{
    static const auto signal = makeGuitarSignal (benchRate, 1.0);
    return signal;
}

/** n samples of the looped guitar second from `start` on into out, in at most two plain copies, so
    that filling a host block costs next to nothing beside the chain it feeds. */
inline void copyLooped (size_t start, int n, float* out)
{
    const auto& input = guitarSecond();
    for (int done = 0; done < n;)
    {
        const size_t from = (start + (size_t) done) % input.size();
        const int length = (int) std::min ((size_t) (n - done), input.size() - from);
        std::copy_n (input.begin() + (std::ptrdiff_t) from, length, out + done);
        done += length;
    }
}

/** The whole chain: every effect switched on and doing work, the amplifier's Drive channel at
    gain 7, tremolo depth 40, motion 30 and shimmer 30. */
inline const std::vector<std::pair<int, float>>& allEffectsOn()
{
    namespace P = ParameterIndex;
    static const std::vector<std::pair<int, float>> values {
        { P::gateEnabled, 1.0f }, { P::ampEnabled, 1.0f }, { P::ampChannel, 1.0f },
        { P::ampGain, 7.0f }, { P::cabEnabled, 1.0f }, { P::cabRoom, 40.0f },
        { P::chorusEnabled, 1.0f }, { P::chorusMix, 40.0f }, { P::delayEnabled, 1.0f },
        { P::delayFeedback, 45.0f }, { P::delayMix, 30.0f }, { P::reverbEnabled, 1.0f },
        { P::reverbType, 2.0f }, { P::reverbMix, 30.0f }, { P::reverbDecay, 4.0f },
        { P::modEnabled, 1.0f }, { P::modTremDepth, 40.0f }, { P::modMotion, 30.0f },
        { P::modShimmer, 30.0f }, { P::outputLimiter, 1.0f }, { P::outputDither, 1.0f },
    };
    return values;
}

inline std::string factorLabel (int oversampling) { return std::to_string (1 << oversampling) + "x"; }

/** A processor with the whole chain at an oversampling stage index (0..3), on a private, empty
    library folder with no update checks; deletes the folder. */
struct BenchProcessor
{
    BenchProcessor (int oversampling, int blockSize)
    {
        library.createDirectory();
        processor = std::make_unique<SuvelProcessor> (library, false);
        for (const auto& [index, value] : allEffectsOn())
            processor->getSound().setParameterValue (index, value);
        processor->getSound().setParameterValue (ParameterIndex::engineOversampling, (float) oversampling);
        processor->prepareToPlay (benchRate, blockSize);
        buffer.setSize (2, blockSize);
    }

    ~BenchProcessor()
    {
        processor->releaseResources();
        processor.reset();
        library.deleteRecursively();
    }

    /** Renders n samples of the looping guitar second from `start` on, the same on both sides;
        returns the wall time of processBlock in seconds. */
    double renderBlock (size_t start, int n)
    {
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            copyLooped (start, n, buffer.getWritePointer (c));

        const auto begin = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    }

    /** A preset-style change: every value written between two generation steps. */
    void changeSound (int oversampling)
    {
        processor->getSound().changeSound ([&]
        {
            processor->getSound().setParameterValue (ParameterIndex::ampGain, 3.0f);
            processor->getSound().setParameterValue (ParameterIndex::reverbType, 0.0f);
            processor->getSound().setParameterValue (ParameterIndex::delayDivision, 5.0f);
            processor->getSound().setParameterValue (ParameterIndex::engineOversampling, (float) oversampling);
        });
    }

    juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("suvel-bench-", "", false);
    std::unique_ptr<SuvelProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

} // namespace suvel::bench
