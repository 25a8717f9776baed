/*
 * Runs one tone search at a time on its own std::thread, wrapped in a packaged_task whose future
 * brings the result back to the message thread. start raises and records the generation, joins the
 * previous thread, then launches a task over copies of its inputs and a shared pointer to the
 * index. takeFinished polls the future without blocking and marks the result current only if no
 * invalidate came in between.
 */
#include "editor/prompt/PromptSearch.h"

#include <chrono>
#include <system_error>

namespace suvel
{

namespace
{
bool isReady (const std::future<SearchResult>& future)
{
    // wait_for needs a valid future, hence the valid() test first; a zero timeout makes this a
    // poll.
    return future.valid() && future.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}

/** The search thread's body: everything it needs was copied in, and nothing escapes it. */
SearchResult runToneSearch (const PromptSearch::Runner& runner, const std::shared_ptr<ToneSearch>& search,
                            const juce::String& text, const juce::String& collection,
                            const juce::StringArray& favourites, const juce::StringArray& tags)
{
    // Any exception becomes an "Invalid" result, so the future never holds an exception and get()
    // in takeFinished does not rethrow one.
    try
    {
        if (runner)
            return runner (search, text, collection, favourites, tags);
        return search->search (text, collection, {}, favourites, tags);
    }
    catch (...)
    {
        SearchResult failed;
        failed.status = "Invalid";
        return failed;
    }
}
} // namespace

PromptSearch::PromptSearch (const juce::var& presetList)
    : toneSearch (std::make_shared<ToneSearch> (presetList))
{
}

PromptSearch::~PromptSearch()
{
    waitForSearchThread();
}

void PromptSearch::rebuildIndex (const juce::var& presetList)
{
    invalidate();
    // A search still running holds its own copy of the old pointer, so the old index lives until
    // that search ends.
    toneSearch = std::make_shared<ToneSearch> (presetList);
}

ToneIntent PromptSearch::parsePrompt (const juce::String& text, const juce::StringArray& tags) const
{
    return toneSearch->parsePrompt (text, tags);
}

bool PromptSearch::isRunning() const
{
    return searchFuture.valid() && ! isReady (searchFuture);
}

bool PromptSearch::start (const juce::String& text, const juce::String& collection,
                          const juce::StringArray& favourites, const juce::StringArray& tags)
{
    ++generation;
    // Example: generation 4 becomes 5 and is recorded; a keystroke's invalidate then makes it 6,
    // and takeFinished reports the result as not current.
    searchGeneration = generation;

    waitForSearchThread(); // its result is ready or taken, so this waits only for the thread's end

    std::packaged_task<SearchResult()> task ([runner = searchRunner, search = toneSearch, text, collection, favourites, tags]
                                             { return runToneSearch (runner, search, text, collection, favourites, tags); });
    searchFuture = task.get_future(); // a result never taken is released unread

    try
    {
        searchThread = std::thread (std::move (task));
        return true;
    }
    catch (const std::system_error&)
    {
        // With the future reset nothing is pending, so isLiveSearchDue can fire again.
        searchFuture = {};
        return false;
    }
}

std::optional<PromptSearch::Finished> PromptSearch::takeFinished()
{
    if (! isReady (searchFuture))
        return std::nullopt;

    // get() leaves the future invalid, so a second call returns nothing and isPending turns false.
    auto result = searchFuture.get();
    return Finished { std::move (result), generation == searchGeneration };
}

void PromptSearch::restartLiveSearch (bool armed, double now)
{
    invalidate();
    liveSearchArmed = armed;
    // With now at 1000 ms the live search becomes due at 1300.
    liveSearchDue = now + liveSearchDelayMs;
}

bool PromptSearch::isLiveSearchDue (double now) const noexcept
{
    return liveSearchArmed && now >= liveSearchDue && ! searchFuture.valid();
}

void PromptSearch::waitForSearchThread()
{
    if (searchThread.joinable())
        searchThread.join();
}

} // namespace suvel
