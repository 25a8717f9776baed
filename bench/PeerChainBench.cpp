// The whole chain beside the peer suite's comparable chain (guitarix-lv2, hosted through the
// framework's LV2 hosting) on the same guitar-like input, 48 kHz stereo, block 128, in the same
// run: each iteration renders one second through ours and then one second through the peer.
// Counters: ours_ms and peer_ms are milliseconds of CPU per second of audio, ratio is ours / peer.
// Times are the whole process's CPU time, so that work a plug-in hands to threads of its own
// counts too. It reports and never judges; without the peer installed it says so and times ours.

#include "bench/BenchProcessor.h"
#include "bench/PeerChain.h"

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

double processSeconds() { return (double) std::clock() / CLOCKS_PER_SEC; }

/** Process CPU seconds spent by render (start, n) over one second of audio in host blocks. */
template <typename Render>
double timeOneSecond (Render&& render)
{
    const auto length = guitarSecond().size();
    const auto begin = processSeconds();

    for (size_t start = 0; start < length; start += blockSize)
        render (start, (int) std::min<size_t> (blockSize, length - start));

    return processSeconds() - begin;
}

void wholeChainAgainstPeer (benchmark::State& state)
{
    const int oversampling = (int) state.range (0);
    BenchProcessor ours (oversampling, blockSize);

    PeerChain peer;
    bool peerReady = peer.prepare (benchRate, blockSize)
                     && peer.checkEveryPlugInWorks (makeGuitarSignal (benchRate, 2.0));

    static bool detailsShown = false;
    if (! detailsShown)
    {
        std::cerr << (peerReady ? "" : "peer chain skipped: ") << peer.getStatus() << std::endl;
        detailsShown = true;
    }

    float left[blockSize], right[blockSize];
    const auto renderPeer = [&] (size_t start, int n)
    {
        suvel::bench::copyLooped (start, n, left);
        std::copy_n (left, n, right);
        peer.process (left, right, n);
    };

    // Both chains first play long enough for their delay and reverb tails to fill, so that what is
    // timed is the steady sound a player hears, not the start from silence.
    for (int second = 0; second < warmUpSeconds; ++second)
    {
        timeOneSecond ([&] (size_t start, int n) { ours.renderBlock (start, n); });
        if (peerReady)
            timeOneSecond (renderPeer);
    }

    double oursTotal = 0.0, peerTotal = 0.0;

    for (auto _ : state)
    {
        oursTotal += timeOneSecond ([&] (size_t start, int n) { ours.renderBlock (start, n); });
        benchmark::DoNotOptimize (ours.buffer.getReadPointer (0));

        if (peerReady)
        {
            peerTotal += timeOneSecond (renderPeer);
            benchmark::DoNotOptimize (left);
        }
    }

    const auto iterations = (double) state.iterations();
    state.counters["ours_ms"] = oursTotal * 1000.0 / iterations;

    if (peerReady)
    {
        state.counters["peer_ms"] = peerTotal * 1000.0 / iterations;
        state.counters["ratio"] = oursTotal / peerTotal;
        state.SetLabel ("ours " + factorLabel (oversampling) + " against the peer chain, block 128");
    }
    else
    {
        state.SetLabel ("ours " + factorLabel (oversampling) + "; peer skipped: " + peer.getStatus().toStdString());
    }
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
