/*
 * Tests the pitch tracker in two ways: detectPitch called directly on generated tones, noise and
 * edge cases, and the tracker's own thread fed through pushSamples in slices, with frequencyHz and
 * confidence read back as atomics. The thread tests poll with waitFor and count the tracker's
 * threads by name on Linux, or by the growth in the process thread count on Windows. They check
 * activation, clearing after silence, non-finite input, a full queue that drops new samples, and
 * the restart on repeated prepare.
 */
#include "engine/tuner/PitchTracker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <tlhelp32.h>
#else
 #include <dirent.h>
#endif

namespace
{

using suvel::PitchTracker;

constexpr double pitchTrackerPi = 3.14159265358979323846;

double cents (double measured, double expected)
{
    // There are 1200 cents per octave, so 441 Hz against 440 Hz is about 3.9 cents.
    return 1200.0 * std::log2 (measured / expected);
}

// harmonics: amplitude of harmonic k+1 for each k.
std::vector<float> tone (double frequency, double rate, int count, std::vector<double> harmonics = { 1.0 }, double amplitude = 0.5)
{
    std::vector<float> x ((size_t) count);
    for (int n = 0; n < count; ++n)
    {
        double v = 0.0;
        for (size_t k = 0; k < harmonics.size(); ++k)
            v += harmonics[k] * std::sin (2.0 * pitchTrackerPi * frequency * (double) (k + 1) * n / rate + 0.3 * (double) k);
        x[(size_t) n] = (float) (amplitude * v);
    }
    return x;
}

TEST (PitchTrackerTest, SinesAcrossTheGuitarRangeAreFoundPrecisely)
{
    for (double rate : { 44100.0, 48000.0 })
        for (double f : { 41.0, 55.0, 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 440.0, 660.0, 987.77, 1300.0 })
        {
            const auto x = tone (f, rate, PitchTracker::windowSize);
            const auto estimate = PitchTracker::detectPitch (x.data(), (int) x.size(), rate);
            EXPECT_NEAR (cents (estimate.frequencyHz, f), 0.0, 0.05) << f << " Hz at " << rate;
            EXPECT_GT (estimate.confidence, 0.85) << f;
            EXPECT_LE (estimate.confidence, 1.0) << f;
        }
}

TEST (PitchTrackerTest, HarmonicTonesGiveTheirFundamental)
{
    const double rate = 48000.0;
    // The second spectrum has a fundamental weaker than its second harmonic, and the third has
    // only odd harmonics; each must still read the fundamental within 1 cent.
    const std::vector<std::vector<double>> spectra = { { 1.0, 0.5, 0.33, 0.25 }, { 0.4, 1.0, 0.6, 0.3, 0.2 }, { 1.0, 0.0, 0.3, 0.0, 0.1 } };

    for (double f : { 82.41, 110.0, 196.0, 329.63 })
        for (const auto& spectrum : spectra)
        {
            const auto x = tone (f, rate, PitchTracker::windowSize, spectrum, 0.3);
            const auto estimate = PitchTracker::detectPitch (x.data(), (int) x.size(), rate);
            EXPECT_NEAR (cents (estimate.frequencyHz, f), 0.0, 1.0) << f;
            EXPECT_GT (estimate.confidence, 0.85) << f;
        }
}

TEST (PitchTrackerTest, OutOfRangeQuietOrShortSignalsGiveNoPitch)
{
    const double rate = 48000.0;
    struct Case { const char* what; std::vector<float> signal; };
    std::vector<Case> cases;
    cases.push_back ({ "30 Hz", tone (30.0, rate, 4096) });
    cases.push_back ({ "1500 Hz", tone (1500.0, rate, 4096) });
    cases.push_back ({ "silence", std::vector<float> (4096, 0.0f) });
    // A sine of amplitude 0.0013 has a mean square of 0.0013² / 2 ≈ 8.5e-7, which is below the
    // gate, while 0.0015 gives about 1.1e-6 and passes.
    cases.push_back ({ "below the energy gate", tone (440.0, rate, 4096, { 1.0 }, 0.0013) }); // mean square 8.5e-7
    cases.push_back ({ "too short", tone (440.0, rate, 255) });

    std::vector<float> noise (4096);
    // A fixed seed makes this noise the same on every run.
    uint32_t state = 1u;
    for (auto& s : noise)
    {
        state = state * 1664525u + 1013904223u;
        s = (float) (state >> 8) / 16777216.0f - 0.5f;
    }
    cases.push_back ({ "white noise", noise });

    auto infinite = tone (440.0, rate, 4096);
    // A single infinite sample must yield no pitch rather than a non-finite one.
    infinite[100] = std::numeric_limits<float>::infinity();
    cases.push_back ({ "infinite energy", infinite });

    for (const auto& c : cases)
    {
        const auto estimate = PitchTracker::detectPitch (c.signal.data(), (int) c.signal.size(), rate);
        EXPECT_EQ (estimate.frequencyHz, 0.0) << c.what;
        EXPECT_EQ (estimate.confidence, 0.0) << c.what;
    }

    // Just above the gate the pitch is found; 2000 Hz reads at the octave below.
    const auto quiet = tone (440.0, rate, 4096, { 1.0 }, 0.0015);
    EXPECT_NEAR (PitchTracker::detectPitch (quiet.data(), 4096, rate).frequencyHz, 440.0, 0.5);
    const auto high = tone (2000.0, rate, 4096);
    // 2000 Hz lies above the range and reads as 1000 Hz, the octave below.
    EXPECT_NEAR (PitchTracker::detectPitch (high.data(), 4096, rate).frequencyHz, 1000.0, 0.5);
}

//==============================================================================
// The thread.

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 4000)
{
    // Polls every 5 ms until the deadline and checks once more after it, so a condition met at the
    // last moment still counts.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < until)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return condition();
}

#if JUCE_WINDOWS
// The framework names no threads on Windows, so the tuner's threads are counted as the process's
// threads beyond a count taken before the tracker started.
int countProcessThreads()
{
    int count = 0;
    // Takes a snapshot of every thread in the system and counts those owned by this process.
    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry {};
    entry.dwSize = sizeof (entry);

    for (auto found = Thread32First (snapshot, &entry); found; found = Thread32Next (snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;

    CloseHandle (snapshot);
    return count;
}

std::function<int()> tunerThreadCounter()
{
    // The baseline is taken when the counter is made, so the counter must be made before the
    // tracker starts its thread.
    return [before = countProcessThreads()] { return countProcessThreads() - before; };
}
#else
int countThreadsNamed (const std::string& name)
{
    int count = 0;
    if (DIR* dir = opendir ("/proc/self/task"))
    {
        while (auto* entry = readdir (dir))
        {
            // Skips the "." and ".." entries.
            if (entry->d_name[0] == '.')
                continue;
            // Each task's comm file holds its thread name on a single line.
            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string line;
            std::getline (comm, line);
            if (line == name)
                ++count;
        }
        closedir (dir);
    }
    return count;
}

std::function<int()> tunerThreadCounter()
{
    return [] { return countThreadsNamed ("Suvel tuner"); };
}
#endif

// Feeds a sine in chunks the way the renderer does.
struct Feeder
{
    PitchTracker& tracker;
    double frequency, rate;
    // Carries the phase across pushes, so successive calls continue one unbroken sine.
    long position = 0;

    void push (int numSamples, bool monoCopy = false)
    {
        float left[512], right[512];
        while (numSamples > 0)
        {
            const int n = std::min (512, numSamples);
            for (int i = 0; i < n; ++i)
            {
                left[i] = 0.4f * (float) std::sin (2.0 * pitchTrackerPi * frequency * (double) (position + i) / rate);
                // The right side is in phase with the left at half level, unless a mono copy is
                // requested.
                right[i] = monoCopy ? left[i] : 0.5f * left[i]; // same phase, another level
            }
            tracker.pushSamples (left, right, n);
            position += n;
            numSamples -= n;
        }
    }
};

TEST (PitchTrackerTest, PublishesThePitchOfTheFedSignal)
{
    for (double rate : { 48000.0, 96000.0, 192000.0 })
    {
        PitchTracker tracker;
        tracker.active = true;
        tracker.prepare (rate);
        // Decimation brings each rate down to a 48 kHz analysis rate, with factors of 1, 2 and 4
        // here.
        EXPECT_EQ (tracker.getDecimation(), (int) std::ceil (rate / 48000.0));
        EXPECT_DOUBLE_EQ (tracker.getAnalysisRate(), 48000.0);

        Feeder feeder { tracker, 440.0, rate };
        // A full window at the analysis rate needs windowSize times the decimation at the input
        // rate, plus one slice of margin.
        feeder.push (PitchTracker::windowSize * tracker.getDecimation() + 512);
        EXPECT_TRUE (waitFor ([&] { return tracker.frequencyHz.load() > 0.0f; })) << rate;
        EXPECT_NEAR (tracker.frequencyHz.load(), 440.0f, 0.05f) << rate;
        EXPECT_GT (tracker.confidence.load(), 0.85f) << rate;
    }
}

TEST (PitchTrackerTest, InactiveTrackerIgnoresInputAndPublishesNothing)
{
    PitchTracker tracker;
    tracker.prepare (48000.0);
    Feeder feeder { tracker, 440.0, 48000.0 };
    // Without active set, the pushed samples are dropped, so nothing is published.
    feeder.push (20000);
    std::this_thread::sleep_for (std::chrono::milliseconds (150));
    EXPECT_EQ (tracker.frequencyHz.load(), 0.0f);
    EXPECT_EQ (tracker.confidence.load(), 0.0f);

    // Switching on later needs a fresh window: nothing was queued meanwhile.
    tracker.active = true;
    // 2000 fresh samples fall short of a window, so there is still no reading.
    feeder.push (2000);
    std::this_thread::sleep_for (std::chrono::milliseconds (120));
    EXPECT_EQ (tracker.frequencyHz.load(), 0.0f);
}

TEST (PitchTrackerTest, SilenceOfMoreThan250MsClearsTheReadingAndTheWindow)
{
    PitchTracker tracker;
    tracker.active = true;
    tracker.prepare (48000.0);
    Feeder feeder { tracker, 220.0, 48000.0 };
    feeder.push (6000);
    ASSERT_TRUE (waitFor ([&] { return tracker.frequencyHz.load() > 0.0f; }));

    // No input for longer than 250 ms: zeros are published.
    EXPECT_TRUE (waitFor ([&] { return tracker.frequencyHz.load() == 0.0f && tracker.confidence.load() == 0.0f; }));

    // The window was emptied: 4000 fresh samples are not enough for an estimate...
    feeder.push (4000);
    std::this_thread::sleep_for (std::chrono::milliseconds (110));
    EXPECT_EQ (tracker.frequencyHz.load(), 0.0f);

    // ...a full window is.
    feeder.push (200);
    // 4000 + 200 samples complete a window, so by these checks a window lies between 4001 and 4200
    // samples.
    EXPECT_TRUE (waitFor ([&] { return tracker.frequencyHz.load() > 0.0f; }));
    EXPECT_NEAR (tracker.frequencyHz.load(), 220.0f, 0.05f);
}

TEST (PitchTrackerTest, NonFiniteInputKeepsTheEstimateFinite)
{
    PitchTracker tracker;
    tracker.active = true;
    tracker.prepare (48000.0);
    Feeder feeder { tracker, 330.0, 48000.0 };
    feeder.push (3000);
    float bad[2] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    // One NaN on the left and one infinity on the right, in the middle of a clean sine.
    tracker.pushSamples (bad, bad + 1, 1);
    feeder.push (3000);
    ASSERT_TRUE (waitFor ([&] { return tracker.frequencyHz.load() > 0.0f; }));
    EXPECT_TRUE (std::isfinite (tracker.frequencyHz.load()));
    EXPECT_NEAR (tracker.frequencyHz.load(), 330.0f, 1.0f);
}

TEST (PitchTrackerTest, FullQueueDropsTheNewestSamplesWithoutBlocking)
{
    PitchTracker tracker; // not started yet: nobody drains the queue
    tracker.active = true;

    // The queue fills with 440 Hz; the 220 Hz that follows finds it full. Pushing returns.
    Feeder first { tracker, 440.0, 48000.0 };
    // Without startThread nothing drains the queue, so one capacity of 440 Hz fills it.
    first.push (PitchTracker::fifoCapacity);
    Feeder overflow { tracker, 220.0, 48000.0 };
    // Three more capacities of 220 Hz find the queue full; pushSamples must return without
    // blocking and drop them.
    overflow.push (PitchTracker::fifoCapacity * 3);

    // What was queued is intact and is what the thread analyses: the overflow was dropped, not
    // written over the queued samples.
    float reading = 0.0f;
    tracker.startThread();
    ASSERT_TRUE (waitFor ([&] { return (reading = tracker.frequencyHz.load()) > 0.0f; }));
    EXPECT_NEAR (reading, 440.0f, 0.05f);

    // Once drained the queue takes samples again.
    Feeder later { tracker, 220.0, 48000.0 };
    // Once the thread has drained the queue, new 220 Hz input reaches the analysis again.
    later.push (PitchTracker::windowSize + 512);
    EXPECT_TRUE (waitFor ([&] { return std::abs (tracker.frequencyHz.load() - 220.0f) < 0.05f; }));
}

TEST (PitchTrackerTest, RepeatedPrepareLeavesOneThreadAndZeroedReadings)
{
    // Made before the tracker, so the Windows baseline excludes the tracker's thread.
    const auto tunerThreads = tunerThreadCounter();
    PitchTracker tracker;
    tracker.active = true;
    tracker.prepare (48000.0);
    Feeder feeder { tracker, 440.0, 48000.0 };
    feeder.push (6000);
    ASSERT_TRUE (waitFor ([&] { return tracker.frequencyHz.load() > 0.0f; }));

    // A second prepare zeroes both readings at once and keeps the thread running; a third prepare
    // at another rate must still leave a single tracker thread.
    tracker.prepare (48000.0);
    EXPECT_EQ (tracker.frequencyHz.load(), 0.0f);
    EXPECT_EQ (tracker.confidence.load(), 0.0f);
    tracker.prepare (44100.0);
    EXPECT_TRUE (tracker.isThreadRunning());
    // The thread names itself as it starts, so give it a moment.
    EXPECT_TRUE (waitFor ([&] { return tunerThreads() == 1; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_EQ (tunerThreads(), 1);

    // The window starts empty: a partial one publishes nothing.
    Feeder again { tracker, 440.0, 44100.0 };
    again.push (3000);
    std::this_thread::sleep_for (std::chrono::milliseconds (110));
    EXPECT_EQ (tracker.frequencyHz.load(), 0.0f);

    // After stopThread the counter must return to zero threads.
    tracker.stopThread (1500);
    EXPECT_FALSE (tracker.isThreadRunning());
    EXPECT_TRUE (waitFor ([&] { return tunerThreads() == 0; }));
}

} // namespace
