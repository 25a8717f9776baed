// A burst of 10,000 MIDI messages in one host block (mapped controllers, foot switches, program
// changes and bank selects) through the whole chain's processBlock at 48 kHz, block 128: the
// slowest such block against a quarter of the block's real-time period.

#include "bench/BenchProcessor.h"
#include "core/midi/MidiControl.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

using suvel::bench::BenchProcessor;
using suvel::bench::benchRate;

void midiBurstWorstBlock (benchmark::State& state)
{
    constexpr int blockSize = 128;
    constexpr int burstSize = 10000;
    BenchProcessor bench (1, blockSize);
    auto& midi = bench.processor->getMidiControl();

    const suvel::MidiTarget targets[] = {
        suvel::MidiTarget::parameter (suvel::ParameterIndex::ampGain),
        suvel::MidiTarget::parameter (suvel::ParameterIndex::reverbMix),
        suvel::MidiTarget::parameter (suvel::ParameterIndex::delayDivision),
        suvel::MidiTarget::parameter (suvel::ParameterIndex::chorusEnabled),
        suvel::MidiTarget::action (suvel::MidiAction::metronome),
        suvel::MidiTarget::action (suvel::MidiAction::tapTempo),
    };

    for (int i = 0; i < (int) std::size (targets); ++i)
    {
        midi.beginLearning (targets[i]);
        bench.midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + i, 0), 0);
        bench.renderBlock (0, blockSize);
        bench.midi.clear();
        midi.handlePendingEvents();
    }

    juce::MidiBuffer burst;
    burst.ensureSize ((size_t) burstSize * 8);

    for (int i = 0; i < burstSize; ++i)
    {
        const int position = i * blockSize / burstSize;

        if (i % 97 == 96)
            burst.addEvent (juce::MidiMessage::programChange (1, i % 4), position);
        else if (i % 97 == 95)
            burst.addEvent (juce::MidiMessage::controllerEvent (1, 0, 0), position);
        else
            burst.addEvent (juce::MidiMessage::controllerEvent (1, 20 + i % 6, (i * 31) % 128), position);
    }

    double worst = 0.0;
    size_t start = 0;

    for (auto _ : state)
    {
        // Settled blocks, then one burst; the message thread's turn in between is not timed.
        for (int b = 0; b < 8; ++b, start += blockSize)
            bench.renderBlock (start, blockSize);

        bench.midi = burst;
        worst = std::max (worst, bench.renderBlock (start, blockSize));
        start += blockSize;
        bench.midi.clear();

        state.PauseTiming();
        midi.handlePendingEvents();
        state.ResumeTiming();
    }

    const double period = blockSize / benchRate;
    state.counters["worst_block_us"] = worst * 1.0e6;
    state.counters["quarter_period_us"] = period / 4.0 * 1.0e6;
    state.counters["within_quarter"] = worst < period / 4.0 ? 1.0 : 0.0;
    state.SetLabel ("10000 messages, block 128, 2x");
}

} // namespace

BENCHMARK (midiBurstWorstBlock)->Iterations (50)->Unit (benchmark::kMicrosecond);
