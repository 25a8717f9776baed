// Times the peer suite's comparable chain (bench/peer/PeerChain.h) in a process of its own, so that
// the benchmarks link one copy of the framework, without plug-in hosting, like the deliverables.
// The peer-chain benchmark starts it right after timing ours and reads its answer.
//
//   suvel_peer_chain --rate HZ --block N --warm-up SECONDS --seconds SECONDS
//
// Prints "status: <what each plug-in does to the signal>" and "peer_ms: <CPU milliseconds per second
// of audio>" and exits 0; or "skipped: <reason>" and exits 3 when the peer is missing or does not work.

#include "bench/GuitarSignal.h"
#include "bench/peer/PeerChain.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <string>

namespace
{

double processSeconds() { return (double) std::clock() / CLOCKS_PER_SEC; }

double option (int argc, char** argv, const std::string& name, double fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return std::stod (argv[i + 1]);

    return fallback;
}

} // namespace

int main (int argc, char** argv)
{
    const double rate = option (argc, argv, "--rate", 48000.0);
    const int blockSize = (int) option (argc, argv, "--block", 128.0);
    const int warmUpSeconds = (int) option (argc, argv, "--warm-up", 4.0);
    const int seconds = std::max (1, (int) option (argc, argv, "--seconds", 5.0));

    suvel::bench::PeerChain peer;

    if (! peer.prepare (rate, blockSize) || ! peer.checkEveryPlugInWorks (suvel::bench::makeGuitarSignal (rate, 2.0)))
    {
        std::cout << "skipped: " << peer.getStatus() << std::endl;
        return 3;
    }

    std::cout << "status: " << peer.getStatus() << std::endl;

    // One second of the guitar signal, looped, fed to both sides, as ours is fed.
    const auto second = suvel::bench::makeGuitarSignal (rate, 1.0);
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

    const auto renderSeconds = [&] (int count)
    {
        for (int s = 0; s < count; ++s)
        {
            for (size_t start = 0; start < second.size(); start += (size_t) blockSize)
            {
                const int n = (int) std::min<size_t> ((size_t) blockSize, second.size() - start);
                std::copy_n (second.begin() + (long) start, n, left.begin());
                std::copy_n (left.begin(), n, right.begin());
                peer.process (left.data(), right.data(), n);
            }
        }
    };

    // The delay and reverb tails fill first, so that what is timed is the steady sound.
    renderSeconds (warmUpSeconds);

    const auto begin = processSeconds();
    renderSeconds (seconds);
    const auto spent = processSeconds() - begin;

    std::cout << "peer_ms: " << spent * 1000.0 / seconds << std::endl;
    return 0;
}
