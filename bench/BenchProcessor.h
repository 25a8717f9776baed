#pragma once

#include "bench/GuitarSignal.h"
#include "core/parameters/ParameterRegistry.h"
#include "core/processor/SuvelProcessor.h"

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

/** The whole chain: every effect switched on and doing work, the amplifier's Drive channel at
    gain 7, tremolo depth 40, motion 30 and shimmer 30. */
inline const std::vector<std::pair<const char*, float>>& allEffectsOn()
{
    static const std::vector<std::pair<const char*, float>> values {
        { "gate.enabled", 1.0f },   { "amp.enabled", 1.0f },    { "amp.channel", 1.0f },
        { "amp.gain", 7.0f },       { "cab.enabled", 1.0f },    { "cab.room", 40.0f },
        { "chorus.enabled", 1.0f }, { "chorus.mix", 40.0f },    { "delay.enabled", 1.0f },
        { "delay.feedback", 45.0f },{ "delay.mix", 30.0f },     { "reverb.enabled", 1.0f },
        { "reverb.type", 2.0f },    { "reverb.mix", 30.0f },    { "reverb.decay", 4.0f },
        { "mod.enabled", 1.0f },    { "mod.tremDepth", 40.0f }, { "mod.motion", 30.0f },
        { "mod.shimmer", 30.0f },   { "output.limiter", 1.0f }, { "output.dither", 1.0f },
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
        for (const auto& [id, value] : allEffectsOn())
            processor->setParameterValue (indexOfParameter (id), value);
        processor->setParameterValue (ParameterIndex::engineOversampling, (float) oversampling);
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
        const auto& input = guitarSecond();
        buffer.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample (c, i, input[(start + (size_t) i) % input.size()]);

        const auto begin = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - begin).count();
    }

    /** A preset-style change: every value written between two generation steps. */
    void changeSound (int oversampling)
    {
        processor->parameterGeneration.fetch_add (1);
        processor->setParameterValue (ParameterIndex::ampGain, 3.0f);
        processor->setParameterValue (ParameterIndex::reverbType, 0.0f);
        processor->setParameterValue (ParameterIndex::delayDivision, 5.0f);
        processor->setParameterValue (ParameterIndex::engineOversampling, (float) oversampling);
        processor->parameterGeneration.fetch_add (1);
    }

    juce::File library = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("suvel-bench-", "", false);
    std::unique_ptr<SuvelProcessor> processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

} // namespace suvel::bench
