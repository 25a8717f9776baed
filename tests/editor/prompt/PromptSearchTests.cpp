/*
 * Checks PromptSearch, which runs a tone search over a preset list on a background thread and
 * hands back a finished result to be taken once. Tests swap in a runner through setRunner to hold,
 * count or fail searches. They read the generation and the pending, running and armed flags around
 * each run. Invalidating, re-arming the live search or rebuilding the index between start and take
 * marks the result as not current, yet the run still finishes. The live search is armed at a time
 * and falls due after a pause, but only while no finished result waits to be taken.
 */
#include "TonePresetFixtures.h"

#include "editor/prompt/PromptSearch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace
{
using suvel::PromptSearch;
using suvel::SearchResult;
using suvel::ToneSearch;

// Two presets with distinct names, one in its own collection, enough to test exact-name matches.
const juce::var presets = suvel::testing::makePresetList ({
    suvel::testing::makePreset ("glass", "Glass Room", "A bright clean tone with a little room.", { "clean" }),
    suvel::testing::makePreset ("amber", "Amber Drive", "A warm crunch.", { "crunch" }, {}, "Crunch"),
});

/** Takes the finished search, waiting for it at most a few seconds. */
std::optional<PromptSearch::Finished> waitForFinished (PromptSearch& search)
{
    // Polls takeFinished every 10 ms, up to 500 times (about five seconds), and gives nullopt on
    // timeout.
    for (int i = 0; i < 500; ++i)
    {
        if (auto finished = search.takeFinished())
            return finished;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return std::nullopt;
}

/** A runner that holds every search until the test lets it go, and records what it was given. */
struct HeldRunner
{
    // Set once by the test; every runner call blocked on released then returns.
    std::promise<void> release;
    // Shared so that the single release can be waited on from the runner's thread.
    std::shared_future<void> released = release.get_future().share();
    std::mutex mutex;
    // Guarded by mutex, since the runner writes these on the search thread while the test reads
    // them.
    juce::StringArray texts, collections, favourites, tags;

    PromptSearch::Runner runner()
    {
        return [this] (const std::shared_ptr<ToneSearch>&, const juce::String& text, const juce::String& collection,
                       const juce::StringArray& favs, const juce::StringArray& chosen)
        {
            {
                std::lock_guard<std::mutex> lock (mutex);
                texts.add (text);
                collections.add (collection);
                // texts and collections grow with each call; favourites and tags keep only the
                // last call's values.
                favourites = favs;
                tags = chosen;
            }
            released.wait();
            SearchResult result;
            result.status = "Results";
            // Echoing the text in tier shows which start a taken result came from.
            result.tier = text;
            return result;
        };
    }
};

TEST (PromptSearchTest, AFinishedSearchIsTakenOnceWithItsInputs)
{
    PromptSearch search (presets);
    HeldRunner held;
    search.setRunner (held.runner());

    EXPECT_FALSE (search.isPending());
    // While the runner is held, start has returned true and the search is both pending and
    // running.
    ASSERT_TRUE (search.start ("warm chords", "Factory", { "glass" }, { "warm" }));
    EXPECT_TRUE (search.isPending());
    EXPECT_TRUE (search.isRunning());
    EXPECT_FALSE (search.takeFinished().has_value()) << "nothing to take while it runs";

    // Lets the held runner return, so its result can be taken.
    held.release.set_value();
    const auto finished = waitForFinished (search);
    ASSERT_TRUE (finished.has_value());
    EXPECT_TRUE (finished->current);
    EXPECT_EQ (finished->result.tier, "warm chords");
    // Taking the result clears pending, and a second take finds nothing.
    EXPECT_FALSE (search.isPending());
    EXPECT_FALSE (search.takeFinished().has_value()) << "taken once";

    // Locks before reading what the search thread wrote.
    std::lock_guard<std::mutex> lock (held.mutex);
    EXPECT_EQ (held.collections, juce::StringArray ("Factory"));
    EXPECT_EQ (held.favourites, juce::StringArray ("glass"));
    EXPECT_EQ (held.tags, juce::StringArray ("warm"));
}

// A page change, new input, a new live search or a rebuilt index between the start and the end of a
// search make its result unwanted; the search itself runs to its end.
TEST (PromptSearchTest, WhatHappensInBetweenDropsTheSearchInFlight)
{
    // Each row does one thing while the runner is held, then says whether the taken result should
    // still be current.
    struct Row { const char* what; std::function<void (PromptSearch&)> between; bool current; };
    const Row rows[] = {
        { "nothing", [] (PromptSearch&) {}, true },
        { "invalidate", [] (PromptSearch& s) { s.invalidate(); }, false },
        { "a new live search", [] (PromptSearch& s) { s.restartLiveSearch (true, 0.0); }, false },
        { "a rebuilt index", [] (PromptSearch& s) { s.rebuildIndex (presets); }, false },
        { "disarming", [] (PromptSearch& s) { s.disarm(); }, true },
    };
    for (const auto& row : rows)
    {
        PromptSearch search (presets);
        HeldRunner held;
        search.setRunner (held.runner());
        ASSERT_TRUE (search.start ("bright", "Installed", {}, {}));
        // The generation before the in-between step, used to tell whether the step bumped it.
        const auto before = search.getGeneration();
        row.between (search);
        // None of the steps stops the held run.
        EXPECT_EQ (search.isRunning(), true) << row.what;
        held.release.set_value();
        const auto finished = waitForFinished (search);
        ASSERT_TRUE (finished.has_value()) << row.what;
        EXPECT_EQ (finished->current, row.current) << row.what;
        // The generation changes exactly in the rows whose result is no longer current; disarming
        // leaves it alone, as doing nothing does.
        EXPECT_EQ (search.getGeneration() != before, ! row.current) << row.what;
    }
}

TEST (PromptSearchTest, EachStartWaitsForThePreviousThreadAndIsCurrentItself)
{
    PromptSearch search (presets);
    // running counts runners alive at once; overlapped records any moment when more than one was
    // alive.
    std::atomic<int> running { 0 }, overlapped { 0 };
    search.setRunner ([&] (const std::shared_ptr<ToneSearch>&, const juce::String& text, const juce::String&,
                           const juce::StringArray&, const juce::StringArray&)
    {
        if (++running > 1)
            ++overlapped;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        --running;
        SearchResult result;
        result.tier = text;
        return result;
    });

    // Each start follows the take of the previous result, and each result must be current and
    // carry its own text.
    for (const char* text : { "one", "two", "three" })
    {
        ASSERT_TRUE (search.start (text, "Installed", {}, {}));
        const auto finished = waitForFinished (search);
        ASSERT_TRUE (finished.has_value()) << text;
        EXPECT_TRUE (finished->current) << text;
        EXPECT_EQ (finished->result.tier, text);
    }
    // No two runs overlapped during the 20 ms each one sleeps.
    EXPECT_EQ (overlapped.load(), 0);
}

TEST (PromptSearchTest, ARunnerThatThrowsGivesAnInvalidResult)
{
    PromptSearch search (presets);
    search.setRunner ([] (const std::shared_ptr<ToneSearch>&, const juce::String&, const juce::String&,
                          const juce::StringArray&, const juce::StringArray&) -> SearchResult
                      { throw std::runtime_error ("broken index"); });
    ASSERT_TRUE (search.start ("bright", "Installed", {}, {}));
    const auto finished = waitForFinished (search);
    ASSERT_TRUE (finished.has_value());
    // The thrown exception becomes an Invalid status with no matches, still delivered as a
    // finished result.
    EXPECT_EQ (finished->result.status, "Invalid");
    EXPECT_TRUE (finished->result.matches.empty());
}

TEST (PromptSearchTest, TheIndexFollowsTheListItWasRebuiltFrom)
{
    PromptSearch search (presets);
    // Uses the built-in runner and returns true only if some match is flagged as an exact name.
    const auto findsByName = [&search] (const juce::String& name)
    {
        if (! search.start (name, "Installed", {}, {}))
            return false;
        const auto finished = waitForFinished (search);
        if (! finished.has_value())
            return false;
        for (const auto& match : finished->result.matches)
            if (match.exactName)
                return true;
        return false;
    };

    EXPECT_TRUE (findsByName ("amber drive"));
    EXPECT_FALSE (findsByName ("velvet night"));

    // The rebuilt index replaces the old list, so velvet becomes findable.
    search.rebuildIndex (suvel::testing::makePresetList ({
        suvel::testing::makePreset ("glass", "Glass Room", "A bright clean tone with a little room.", { "clean" }),
        suvel::testing::makePreset ("velvet", "Velvet Night", "A dark ambient pad.", { "ambient" }, {}, "Ambient"),
    }));
    EXPECT_TRUE (findsByName ("velvet night")) << "a saved or imported preset becomes searchable";
    // Parsing an empty prompt with an empty list reports Empty.
    EXPECT_EQ (search.parsePrompt ({}, {}).status, "Empty");
}

TEST (PromptSearchTest, TheLiveSearchIsDueAfterThePauseAndWaitsForThePendingSearch)
{
    PromptSearch search (presets);
    EXPECT_FALSE (search.isLiveSearchDue (1.0e9)) << "nothing is armed at first";

    const auto before = search.getGeneration();
    // Arming at time 1000 also bumps the generation.
    search.restartLiveSearch (true, 1000.0);
    EXPECT_GT (search.getGeneration(), before) << "arming drops the search in flight";
    EXPECT_TRUE (search.isArmed());
    EXPECT_FALSE (search.isLiveSearchDue (1299.0));
    // The live search is due once the time reaches 1300, not at 1299: a pause of 300, in the same
    // units as the times passed in.
    EXPECT_TRUE (search.isLiveSearchDue (1300.0));

    search.restartLiveSearch (true, 1200.0);
    // Re-arming at 1200 moves the due time to 1500.
    EXPECT_FALSE (search.isLiveSearchDue (1300.0)) << "each change pushes the start back";
    EXPECT_TRUE (search.isLiveSearchDue (1500.0));

    // A search that has finished but has not been taken still holds the live search back.
    ASSERT_TRUE (search.start ("bright", "Installed", {}, {}));
    // Waits until the runner thread ends, without taking the result.
    while (search.isRunning())
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // The finished but untaken result holds back the live search at 1500.
    EXPECT_FALSE (search.isLiveSearchDue (1500.0));
    ASSERT_TRUE (search.takeFinished().has_value());
    // Once the result is taken, the live search is due again.
    EXPECT_TRUE (search.isLiveSearchDue (1500.0));

    search.disarm();
    EXPECT_FALSE (search.isLiveSearchDue (1500.0));
    // Passing false leaves the search disarmed, so no time makes it due.
    search.restartLiveSearch (false, 0.0);
    EXPECT_FALSE (search.isArmed());
    EXPECT_FALSE (search.isLiveSearchDue (1.0e9));
}

TEST (PromptSearchTest, DestroyingWaitsForTheSearchToEnd)
{
    std::atomic<bool> ended { false };
    {
        PromptSearch search (presets);
        search.setRunner ([&ended] (const std::shared_ptr<ToneSearch>&, const juce::String&, const juce::String&,
                                    const juce::StringArray&, const juce::StringArray&)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            ended = true;
            return SearchResult();
        });
        ASSERT_TRUE (search.start ("bright", "Installed", {}, {}));
    }
    EXPECT_TRUE (ended.load()) << "a search is never interrupted";
}
} // namespace
