/*
 * Draws progress bars on stderr with terminal cursor sequences, redrawn by a drawer thread about
 * every 100 ms while render workers update per-file atomics. Workers call started, advanced and
 * finished for a file index, and redraw turns those values into one bar per rendering file, plus a
 * total bar when there are several. The drawing mutex keeps redraws and messages from interleaving
 * and guards the start and end times. linesShown counts the bar lines at the bottom, so each
 * redraw or message can move back up over them.
 */
#include "cli/ProgressDisplay.h"

#include <cstdio>
#include <iostream>
#include <utility>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace suvel::cli
{
namespace
{
juce::String clockText (double seconds)
{
    // Rounded to whole seconds and clamped at zero: 125.4 gives 2:05.
    const auto whole = (int) std::max (0.0, std::round (seconds));
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}
} // namespace

ProgressDisplay::ProgressDisplay (bool show, const juce::StringArray& fileNames) : showBars (show)
{
    for (const auto& name : fileNames)
    {
        // Each entry sits behind a pointer because its atomics can be neither moved nor copied.
        files.push_back (std::make_unique<FileProgress>());
        files.back()->name = name;
    }

    // Started only after files is filled, since the drawer reads it.
    if (showBars)
        drawer = std::thread ([this] { run(); });
}

ProgressDisplay::~ProgressDisplay()
{
    {
        // Set under the lock so the drawer cannot miss it between its check and its wait.
        const std::lock_guard<std::mutex> lock (drawing);
        stopping = true;
    }

    wake.notify_all();

    if (drawer.joinable())
        drawer.join();
}

bool ProgressDisplay::errorStreamIsTerminal()
{
   #if JUCE_WINDOWS
    // The bars move the cursor with escape sequences, which a console takes only when asked to.
    DWORD mode = 0;
    const auto console = GetStdHandle (STD_ERROR_HANDLE);
    return _isatty (_fileno (stderr)) != 0 && GetConsoleMode (console, &mode)
           && SetConsoleMode (console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
   #else
    return isatty (STDERR_FILENO) != 0;
   #endif
}

void ProgressDisplay::started (int file, juce::int64 expectedSamples, double sampleRate)
{
    auto& progress = *files[(size_t) file];
    {
        const std::lock_guard<std::mutex> lock (drawing);
        progress.start = Clock::now();
    }
    // At least 1, so fractions never divide by zero; the stage is stored last, so a file shown as
    // rendering already has its length and rate.
    progress.expected = std::max<juce::int64> (1, expectedSamples);
    progress.rate = sampleRate;
    progress.stage = 1;
}

void ProgressDisplay::advanced (int file, juce::int64 renderedSamples)
{
    files[(size_t) file]->rendered = renderedSamples;
}

void ProgressDisplay::finished (int file, bool rendered)
{
    auto& progress = *files[(size_t) file];
    {
        const std::lock_guard<std::mutex> lock (drawing);
        progress.end = Clock::now();
    }
    progress.stage = rendered ? 2 : 3;
}

void ProgressDisplay::message (const juce::String& line)
{
    const std::lock_guard<std::mutex> lock (drawing);

    // Moves up over the bar lines and clears them, and the next redraw puts them back below this
    // line; without bars, linesShown stays 0 and the line is only printed.
    if (showBars && linesShown > 0)
        std::cerr << "\x1b[" << linesShown << "F\x1b[J"; // back to the first bar, and clear them

    linesShown = 0;
    std::cerr << line << std::endl;
}

void ProgressDisplay::run()
{
    std::unique_lock<std::mutex> lock (drawing);

    while (! stopping)
    {
        // Waits up to 100 ms or until the destructor wakes it; the lock is released while waiting
        // and held while drawing.
        wake.wait_for (lock, std::chrono::milliseconds (100));
        redraw();
    }

    // The bars stay as they ended; the next output starts below them.
    redraw();
}

juce::String ProgressDisplay::barLine (const juce::String& name, double fraction, double elapsed, double audioSeconds) const
{
    constexpr int width = 24;
    // With fraction 0.5 and 30 s elapsed, 12 of 24 cells are filled and 30 s are left at the same
    // pace; speed is audio seconds per elapsed second.
    const int filled = (int) std::floor (juce::jlimit (0.0, 1.0, fraction) * width);
    const double left = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
    const double speed = elapsed > 0.0 ? audioSeconds / elapsed : 0.0;
    const auto shortName = name.length() > 28 ? name.substring (0, 27) + "~" : name;

    return shortName.paddedRight (' ', 28) + " [" + juce::String::repeatedString ("#", filled)
           + juce::String::repeatedString ("-", width - filled) + "] " + juce::String ((int) std::floor (fraction * 100.0)).paddedLeft (' ', 3)
           + "%  " + clockText (elapsed) + " elapsed  " + clockText (left) + " left  " + juce::String (speed, 1) + "x real time";
}

void ProgressDisplay::redraw()
{
    const auto now = Clock::now();
    juce::StringArray lines, finishedLines;
    double doneFiles = 0.0, audioSeconds = 0.0;
    int over = 0;

    for (const auto& file : files)
    {
        const int stage = file->stage.load();
        const double rate = file->rate.load();
        const auto rendered = file->rendered.load();
        // Capped at 99% until the file is over, so a bar never reads 100% while the last samples
        // are still being written.
        const double fraction = stage >= 2 ? 1.0 : std::min (0.99, (double) rendered / (double) std::max<juce::int64> (1, file->expected.load()));

        if (rate > 0.0)
            audioSeconds += (double) rendered / rate;

        // Failed files count as done in the total but get no line of their own.
        if (stage >= 2)
        {
            ++over;
            doneFiles += 1.0;

            // A rendered file's bar becomes a line of its own above the bars, once.
            if (stage == 2 && ! std::exchange (file->reported, true))
                finishedLines.add (barLine (file->name, 1.0, std::chrono::duration<double> (file->end - file->start).count(),
                                            rate > 0.0 ? (double) rendered / rate : 0.0));
        }
        else if (stage == 1)
        {
            doneFiles += fraction;
            lines.add (barLine (file->name, fraction, std::chrono::duration<double> (now - file->start).count(),
                                rate > 0.0 ? (double) rendered / rate : 0.0));
        }
    }

    // The total averages the per-file fractions over all files, with waiting files counting as
    // zero.
    if (files.size() > 1)
        lines.add (barLine ("all " + juce::String ((int) files.size()) + " files (" + juce::String (over) + " done)",
                            doneFiles / (double) files.size(), std::chrono::duration<double> (now - begun).count(), audioSeconds));

    juce::String text;
    if (linesShown > 0)
        text << "\x1b[" << linesShown << "F";

    for (const auto& line : finishedLines)
        text << "\x1b[2K" << line << "\n";

    for (const auto& line : lines)
        text << "\x1b[2K" << line << "\n";

    // Clears whatever remains below when there are fewer bars than last time; linesShown counts
    // only bar lines, so finished lines stay above and are never redrawn.
    text << "\x1b[J";
    std::cerr << text << std::flush;
    linesShown = lines.size();
}

} // namespace suvel::cli
