// The whole chain beside the peer suite's comparable chain (guitarix-lv2, hosted through the
// framework's LV2 hosting) on the same guitar-like input, 48 kHz stereo, block 128, in the same
// run: ours is timed here, then the peer by suvel_peer_chain, a program of its own (the benchmarks
// link the framework without plug-in hosting), over as many seconds.
// Counters: ours_ms and peer_ms are milliseconds of CPU per second of audio, ratio is ours / peer.
// Times are the whole process's CPU time, so that work a plug-in hands to threads of its own
// counts too. It reports and never judges; without the peer installed it says so and times ours.

#include "bench/BenchProcessor.h"
#include "BuildPaths.h"
#include "engine/dsp/VectorPath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <string>

namespace
{

using namespace suvel::bench;

constexpr int blockSize = 128;
constexpr int warmUpSeconds = 4;

double processCpuSeconds() { return (double) std::clock() / CLOCKS_PER_SEC; }

struct PeerTiming
{
    double milliseconds = 0.0; // CPU per second of audio; 0 when the peer was not timed
    std::string status;
};

/** The peer chain's CPU time per second of audio, from its timer program. */
PeerTiming timePeer (double rate, int block, int warmUp, int seconds)
{
    juce::ChildProcess timer;
    const juce::StringArray command { suvel::buildPaths::peerChainTimer, "--rate", juce::String (rate), "--block", juce::String (block),
                                      "--warm-up", juce::String (warmUp), "--seconds", juce::String (seconds) };

    if (! timer.start (command, juce::ChildProcess::wantStdOut))
        return { 0.0, std::string ("the peer chain's timer ") + suvel::buildPaths::peerChainTimer + " did not start" };

    PeerTiming result;
    juce::StringArray lines;
    lines.addLines (timer.readAllProcessOutput());

    for (const auto& line : lines)
    {
        if (line.startsWith ("peer_ms: "))
            result.milliseconds = line.fromFirstOccurrenceOf (": ", false, false).getDoubleValue();
        else if (line.startsWith ("status: ") || line.startsWith ("skipped: "))
            result.status = line.fromFirstOccurrenceOf (": ", false, false).toStdString();
    }

    if (result.milliseconds <= 0.0 && result.status.empty())
        result.status = "the peer chain's timer gave no figure (exit code " + std::to_string (timer.getExitCode()) + ")";

    return result;
}

/** Process CPU seconds spent by render (start, n) over one second of audio in host blocks. */
template <typename Render>
double timeOneSecond (Render&& render)
{
    const auto length = guitarSecond().size();
    const auto begin = processCpuSeconds();

    for (size_t start = 0; start < length; start += blockSize)
        render (start, (int) std::min<size_t> (blockSize, length - start));

    return processCpuSeconds() - begin;
}

void wholeChainAgainstPeer (benchmark::State& state)
{
    const int oversampling = (int) state.range (0);
    BenchProcessor ours (oversampling, blockSize);

    // Ours first plays long enough for its delay and reverb tails to fill, so that what is timed is
    // the steady sound a player hears, not the start from silence; the peer's timer does the same.
    for (int second = 0; second < warmUpSeconds; ++second)
        timeOneSecond ([&] (size_t start, int n) { ours.renderBlock (start, n); });

    double oursTotal = 0.0;

    for (auto _ : state)
    {
        oursTotal += timeOneSecond ([&] (size_t start, int n) { ours.renderBlock (start, n); });
        benchmark::DoNotOptimize (ours.buffer.getReadPointer (0));
    }

    const auto iterations = (double) state.iterations();
    const auto oursMs = oursTotal * 1000.0 / iterations;
    state.counters["ours_ms"] = oursMs;

    const auto peer = timePeer (benchRate, blockSize, warmUpSeconds, (int) state.iterations());

    static bool detailsShown = false;
    if (! detailsShown)
    {
        std::cerr << (peer.milliseconds > 0.0 ? "" : "peer chain skipped: ") << peer.status << std::endl;
        detailsShown = true;
    }

    if (peer.milliseconds > 0.0)
    {
        state.counters["peer_ms"] = peer.milliseconds;
        state.counters["ratio"] = oursMs / peer.milliseconds;
        state.SetLabel ("ours " + factorLabel (oversampling) + " against the peer chain, block 128");
    }
    else
    {
        state.SetLabel ("ours " + factorLabel (oversampling) + "; peer skipped: " + peer.status);
    }
}

/** The same on the baseline vector unit (SSE2), as on a processor without AVX2. */
void wholeChainAgainstPeerBaselineVectors (benchmark::State& state)
{
    suvel::allowWideVectors (false);
    wholeChainAgainstPeer (state);
    suvel::allowWideVectors (true);
}

} // namespace

// Three repetitions of five seconds each; the median row is the figure to quote.
BENCHMARK (wholeChainAgainstPeer)
    ->Arg (1)
    ->Arg (3)
    ->Iterations (5)
    ->Repetitions (3)
    ->MeasureProcessCPUTime()
    ->Unit (benchmark::kMillisecond);

BENCHMARK (wholeChainAgainstPeerBaselineVectors)
    ->Arg (3)
    ->Iterations (5)
    ->Repetitions (3)
    ->MeasureProcessCPUTime()
    ->Unit (benchmark::kMillisecond);
