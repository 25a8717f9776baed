#pragma once

#include "core/sound/CaptureChoice.h"
#include "core/sound/CaptureHandover.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace suvel
{

/** What a player set is built for: the choice, and the engines' rate and the latency the capture
    path is aligned to. */
struct CaptureBuild
{
    CaptureChoice choice;
    double sessionRate = 48000.0;
    int alignLatency = 0;
};

/** The player set for a build: one prepared (built and pre-warmed) player per engine, none for the
    modeled amp (or a capture not read yet). Allocates, and takes over a second for the largest
    captures. */
std::unique_ptr<CapturePlayers> makeCapturePlayers (const CaptureBuild& build);

/** Whether a set plays the build's capture (not the modeled amp) as made for it. */
bool isBuiltFor (const CapturePlayers& players, const CaptureBuild& build) noexcept;

/** Builds player sets on a thread of its own, so that neither the message thread nor a host
    restoring a project waits for a large capture's build and pre-warm.

    One request is pending at a time: a newer one replaces it, and the set of one already being
    built is thrown away when it ends. A finished set is handed over on the message thread, or on
    the thread that calls finish(). Every hand-over, of a built set or of one given to handOverNow,
    runs under one lock after a check that nothing newer was asked for, so the last request always
    has the last word. Destruction waits for a running build to end. */
class CaptureBuilder : private juce::Thread,
                       private juce::AsyncUpdater
{
public:
    struct Callbacks
    {
        /** Gives a set to the audio path; runs under the hand-over lock. */
        std::function<void (std::unique_ptr<CapturePlayers>)> handOver;
        /** Told after each build requested ends: empty when its set was handed over, else why it
            could not be built; with the choice built (an unread capture read). Runs after the lock
            is let go, on the thread that handed over. */
        std::function<void (const juce::String& problem, const CaptureChoice& built)> finished;
    };

    explicit CaptureBuilder (Callbacks callbacks);
    ~CaptureBuilder() override;

    /** Builds this on the worker, replacing the request pending. */
    void request (CaptureBuild build);
    /** Hands a set made by the caller over at once; the request pending is dropped. */
    void handOverNow (std::unique_ptr<CapturePlayers> players);
    /** Drops the request pending: its set is never handed over. */
    void cancel();

    /** Whether a request has not been handed over yet. */
    bool isBusy() const;
    /** Returns once the request pending is handed over: builds it on this thread when the worker
        has not started it, else waits for the worker. Never call it on the real-time audio thread. */
    void finish();

    /** Test hook: while held, the worker starts no build (finish() still builds). */
    void hold (bool shouldHold);
    /** Test hook: called as each build starts, on the worker or in finish(). */
    void setBuildStartedCallback (std::function<void()> callback);

private:
    struct Built
    {
        std::unique_ptr<CapturePlayers> players;
        CaptureChoice choice;
        juce::String problem;
        uint64_t serial = 0;
    };

    void run() override;
    void handleAsyncUpdate() override;
    /** Takes the waiting request and builds it with the lock let go; keeps the result. */
    void buildWaiting (std::unique_lock<std::mutex>& lock);
    static Built build (const CaptureBuild& job, uint64_t serial);
    /** Keeps a set built for the latest request until it is handed over; drops an outdated one. */
    void keep (Built built, std::unique_lock<std::mutex>& lock);
    /** Hands the kept set over when it belongs to the latest request; true when it did. */
    bool handOverKept (std::unique_lock<std::mutex>& lock);

    Callbacks callbacks;
    std::function<void()> buildStarted;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::optional<CaptureBuild> waiting;
    std::optional<Built> kept;
    uint64_t latest = 0, handled = 0;
    bool held = false, quitting = false;

    JUCE_DECLARE_NON_COPYABLE (CaptureBuilder)
};

} // namespace suvel
