/*
 * Builds the capture players for both engines on a worker thread and hands over only the newest
 * result. A request leaves one waiting job and raises the serial latest. The worker in run takes
 * the job and builds it unlocked, and keep stores the result only while its serial is still
 * latest. An async update then calls handOverKept on the message thread. handled holds the last
 * serial that was handed over or cancelled, so isBusy means handled != latest, and finish can
 * complete the same path on the calling thread.
 */
#include "core/sound/CaptureBuilder.h"

namespace suvel
{

std::unique_ptr<CapturePlayers> makeCapturePlayers (const CaptureBuild& build)
{
    auto players = std::make_unique<CapturePlayers>();
    const auto& choice = build.choice;

    // With no capture to play, the set has no players and builtFrom stays null, so isBuiltFor
    // never matches such a set.
    if (! choice.playCapture || choice.capture == nullptr)
        return players;

    players->builtFrom = choice.capture;
    players->normaliseLoudness = choice.normaliseLoudness;
    players->inputCalibration = choice.inputCalibration;
    players->sessionRate = build.sessionRate;
    players->alignLatency = build.alignLatency;

    const auto& description = choice.capture->description;
    const auto offsets = CapturePlayer::levelOffsets (description, choice.normaliseLoudness, choice.inputCalibration);

    for (auto& player : players->forEngine)
    {
        player = std::make_unique<CapturePlayer>();
        player->prepare (description, build.sessionRate, build.alignLatency, offsets);
    }

    return players;
}

bool isBuiltFor (const CapturePlayers& players, const CaptureBuild& build) noexcept
{
    const auto& choice = build.choice;
    return players.builtFrom != nullptr && players.builtFrom == choice.capture && choice.playCapture
        && players.normaliseLoudness == choice.normaliseLoudness && players.inputCalibration == choice.inputCalibration
        && players.sessionRate == build.sessionRate && players.alignLatency == build.alignLatency;
}

CaptureBuilder::CaptureBuilder (Callbacks toCall) : juce::Thread ("Capture builder"), callbacks (std::move (toCall))
{
    startThread (Priority::normal);
}

CaptureBuilder::~CaptureBuilder()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        quitting = true;
        waiting.reset();
    }

    changed.notify_all();
    // A build has no point to stop at: a running one ends first (a second and a half at most).
    stopThread (-1);
    // Drops an update that the last keep may have triggered, so that handOverKept does not run
    // after the builder is gone.
    cancelPendingUpdate();
}

void CaptureBuilder::request (CaptureBuild job)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Each request outdates every earlier serial. If requests 1 and 2 come in quick order,
        // only job 2 is left waiting, and keep drops the result of a build of 1 that was still
        // running.
        ++latest;
        waiting = std::move (job);
        kept.reset();
    }

    changed.notify_all();
}

void CaptureBuilder::handOverNow (std::unique_ptr<CapturePlayers> players)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Marking the new serial handled at once makes any build in flight stale.
        handled = ++latest;
        waiting.reset();
        kept.reset();
        callbacks.handOver (std::move (players));
    }

    changed.notify_all();
}

void CaptureBuilder::cancel()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        handled = ++latest;
        waiting.reset();
        kept.reset();
    }

    changed.notify_all();
}

bool CaptureBuilder::isBusy() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return handled != latest;
}

void CaptureBuilder::finish()
{
    std::unique_lock<std::mutex> lock (mutex);

    // Loops until the newest serial is handled: it hands over a kept result, builds a job that no
    // worker has taken, or else waits for keep to notify.
    while (handled != latest)
    {
        if (handOverKept (lock))
            return;

        if (waiting.has_value())
        {
            // Not started by the worker: built here rather than waited for.
            buildWaiting (lock);
            continue;
        }

        changed.wait (lock);
    }
}

void CaptureBuilder::hold (bool shouldHold)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        held = shouldHold;
    }

    changed.notify_all();
}

void CaptureBuilder::setBuildStartedCallback (std::function<void()> callback)
{
    const std::lock_guard<std::mutex> lock (mutex);
    buildStarted = std::move (callback);
}

void CaptureBuilder::run()
{
    for (;;)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // While held is set, a waiting job stays waiting, and only finish can build it.
        changed.wait (lock, [this] { return quitting || (waiting.has_value() && ! held); });

        if (quitting)
            return;

        buildWaiting (lock);
    }
}

void CaptureBuilder::buildWaiting (std::unique_lock<std::mutex>& lock)
{
    auto job = std::move (*waiting);
    waiting.reset();
    // The serial is read under the lock together with the job, so it names this job.
    const auto serial = latest;
    const auto started = buildStarted;
    lock.unlock();

    if (started)
        started();

    auto built = build (job, serial);
    lock.lock();
    keep (std::move (built), lock);
}

void CaptureBuilder::handleAsyncUpdate()
{
    std::unique_lock<std::mutex> lock (mutex);
    handOverKept (lock);
}

CaptureBuilder::Built CaptureBuilder::build (const CaptureBuild& job, uint64_t serial)
{
    Built built;
    built.serial = serial;
    built.choice = job.choice;

    // A capture that was chosen but not yet read is read first. If the read fails, the result
    // carries the problem and no players.
    if (built.choice.capture == nullptr && built.choice.unread != nullptr)
        if ((built.choice.capture = built.choice.unread->read (built.problem)) == nullptr)
            return built;

    try
    {
        auto read = job;
        read.choice = built.choice;
        built.players = makeCapturePlayers (read);
    }
    catch (const std::bad_alloc&)
    {
        const auto name = built.choice.capture != nullptr ? built.choice.capture->name : juce::String();
        built.problem = "The capture \"" + name + "\" could not be prepared: not enough memory";
        built.players.reset();
    }

    return built;
}

void CaptureBuilder::keep (Built built, std::unique_lock<std::mutex>&)
{
    // A result counts only if nothing newer was requested and this serial was not already handled,
    // for example by a cancel made during the build.
    if (built.serial == latest && handled != latest)
    {
        kept = std::move (built);
        triggerAsyncUpdate();
    }

    changed.notify_all();
}

bool CaptureBuilder::handOverKept (std::unique_lock<std::mutex>& lock)
{
    if (! kept.has_value() || kept->serial != latest)
        return false;

    auto built = std::move (*kept);
    kept.reset();
    handled = built.serial;

    // A set that could not be built hands nothing over: what played goes on.
    if (built.players != nullptr)
        callbacks.handOver (std::move (built.players));

    // The mutex is released before the finished callback, which takes the listener's own lock. The
    // caller's lock is left unlocked.
    lock.unlock();
    changed.notify_all();

    if (callbacks.finished)
        callbacks.finished (built.problem, built.choice);

    return true;
}

} // namespace suvel
