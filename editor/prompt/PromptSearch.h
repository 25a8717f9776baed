#pragma once

#include "search/SearchResult.h"
#include "search/ToneSearch.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace suvel
{

/** The Tone Prompt's searching, free of widgets: the search index, one search at a time on a thread
    of its own, the generation counter that decides whether a finished search is still wanted, and
    the timing of the live search that starts by itself after the user pauses.

    Everything here runs on the message thread except the search itself, which works on copies of
    what it needs and on the immutable index, shared through a pointer so that it outlives a rebuilt
    index or this object. A search is never interrupted: dropping one (invalidate) only makes its
    result unwanted, and the destructor waits for it. */
class PromptSearch
{
public:
    /** What a search thread runs; by default ToneSearch::search. Tests put their own in place. */
    using Runner = std::function<SearchResult (const std::shared_ptr<ToneSearch>&, const juce::String& text,
                                               const juce::String& collection, const juce::StringArray& favourites,
                                               const juce::StringArray& tags)>;

    /** A search that has finished, taken out of the worker's hands. */
    struct Finished
    {
        SearchResult result;
        bool current; // nothing invalidated it since it started
    };

    /** How long the live search waits after the last change. */
    static constexpr double liveSearchDelayMs = 300.0;

    explicit PromptSearch (const juce::var& presetList);
    ~PromptSearch();

    /** A new index over the list, so that a saved or imported preset becomes searchable; a search in
        flight is dropped. */
    void rebuildIndex (const juce::var& presetList);

    /** Drops the search in flight: its result will not be current. Raised by every page change and
        every new input. */
    void invalidate() noexcept { ++generation; }

    /** Understands a description and the chosen tags, on the calling thread. */
    ToneIntent parsePrompt (const juce::String& text, const juce::StringArray& tags) const;

    /** A search was started and its result has not been taken yet (it may have finished). */
    bool isPending() const noexcept { return searchFuture.valid(); }

    /** A search was started and has not finished. */
    bool isRunning() const;

    /** Starts a search over copies of its inputs, after waiting for the previous thread to end (its
        search has finished by then). Raises the generation and records it as the search's own.
        False, and nothing pending, when no thread could be started. */
    bool start (const juce::String& text, const juce::String& collection, const juce::StringArray& favourites,
                const juce::StringArray& tags);

    /** The finished search, once; nothing while none is pending or it still runs. */
    std::optional<Finished> takeFinished();

    /** Drops the search in flight and arms the live search (or disarms it): it becomes due
        liveSearchDelayMs after now, a millisecond-counter time. */
    void restartLiveSearch (bool armed, double now);

    /** The live search will not start by itself. */
    void disarm() noexcept { liveSearchArmed = false; }

    bool isArmed() const noexcept { return liveSearchArmed; }

    /** Armed, due by now, and no search pending: an armed live search waits until the search in
        flight has been taken. */
    bool isLiveSearchDue (double now) const noexcept;

    /** Waits for the thread of the last search to end. */
    void waitForSearchThread();

    void setRunner (Runner runner) { searchRunner = std::move (runner); }
    juce::uint64 getGeneration() const noexcept { return generation; }

private:
    std::shared_ptr<ToneSearch> toneSearch;
    std::future<SearchResult> searchFuture;
    std::thread searchThread;
    Runner searchRunner;
    juce::uint64 generation = 0;
    juce::uint64 searchGeneration = 0;
    bool liveSearchArmed = false;
    double liveSearchDue = 0.0;

    JUCE_DECLARE_NON_COPYABLE (PromptSearch)
};

} // namespace suvel
