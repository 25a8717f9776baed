#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace suvel::cli
{

/** Progress bars on the error stream while files render: one per file being rendered (percentage,
    elapsed time, time left, speed as a multiple of real time) and, with several files, one for all
    of them. Only on a terminal; otherwise, or when turned off, it only passes messages on. Workers
    report from their threads; a thread of its own redraws ten times a second. */
class ProgressDisplay
{
public:
    ProgressDisplay (bool showBars, const juce::StringArray& fileNames);
    ~ProgressDisplay();

    /** Whether the error stream is a terminal that can show the bars (on Windows, a console that
        takes escape sequences; it is asked to here). */
    static bool errorStreamIsTerminal();

    /** A file starts: its expected length in samples at the rate it renders at. */
    void started (int file, juce::int64 expectedSamples, double sampleRate);
    /** Samples of the file rendered so far. */
    void advanced (int file, juce::int64 renderedSamples);
    /** A file is over: rendered (its bar ends in a line of its own) or failed. */
    void finished (int file, bool rendered);

    /** A line for the user (an error, most often), printed above the bars. */
    void message (const juce::String& line);

private:
    using Clock = std::chrono::steady_clock;

    struct FileProgress
    {
        juce::String name;
        std::atomic<juce::int64> rendered { 0 }, expected { 0 };
        std::atomic<double> rate { 0.0 };
        std::atomic<int> stage { 0 }; // 0 waiting, 1 rendering, 2 rendered, 3 failed
        Clock::time_point start, end;
        bool reported = false;
    };

    void run();
    void redraw();
    juce::String barLine (const juce::String& name, double fraction, double elapsed, double audioSeconds) const;

    const bool showBars;
    const Clock::time_point begun = Clock::now();
    std::vector<std::unique_ptr<FileProgress>> files;
    std::mutex drawing;
    std::condition_variable wake;
    bool stopping = false;
    int linesShown = 0;
    std::thread drawer;
};

} // namespace suvel::cli
