/*
 * Drives the editor's tone-prompt page end to end. Text typed into the search box reaches the
 * processor's prompt. The Find button starts a search and reads Cancel while it runs, and editor
 * ticks collect the finished search into the status line. The tests cover an empty description, a
 * live search armed while another is still in flight, and a result that arrives after the page was
 * left.
 */
#include "EditorFixture.h"

#include <future>
#include <mutex>

namespace
{
using namespace suvel;

struct TonePromptTest : public suvel::test::EditorFixture
{
    /** Ticks the editor's timer until the running search has been collected (bounded). */
    void collectSearch()
    {
        // Polls at most 500 times, 10 ms apart, so a search that never finishes fails the test
        // after about five seconds instead of hanging. Each tick gives the editor a chance to
        // collect a finished search and put the button text back.
        for (int i = 0; i < 500 && findButton().getButtonText() != "Find Presets"; ++i)
        {
            juce::Thread::sleep (10);
            editor->tick();
        }
    }
};

TEST_F (TonePromptTest, FindRunsASearchAndShowsItsOutcome)
{
    editor->setPage (EditorPage::TonePrompt);
    EXPECT_EQ (statusText(), "Describe a sound to begin.");

    searchBox().setText ("warm clean chords with a little room", true);
    runMessages(); // the box announces its change asynchronously
    EXPECT_EQ (processor->getPromptText(), "warm clean chords with a little room");
    EXPECT_EQ (statusText(), "Listening to your description...");

    findButton().onClick();
    EXPECT_EQ (findButton().getButtonText(), "Cancel");
    collectSearch();
    EXPECT_EQ (findButton().getButtonText(), "Find Presets");
    EXPECT_FALSE (statusText().startsWith ("Searching")) << statusText();
    EXPECT_TRUE (statusText().contains ("Understood: ")) << statusText();

    const auto folder = snapshotFolder();
    // The snapshot is written only when a snapshot folder is configured. The editor is resized and
    // ticked first so the image shows the results laid out at that size.
    if (folder.isNotEmpty())
    {
        editor->setSize (1600, 900);
        editor->tick();
        writeSnapshot (editor->createComponentSnapshot (editor->getLocalBounds()), folder, "page-8-results");
    }
}

// A live search armed while another search runs waits for that one to be collected, then runs;
// it must neither cancel the running search nor be lost.
TEST_F (TonePromptTest, ALiveSearchArmedDuringASearchRunsAfterIt)
{
    std::promise<void> release;
    const auto released = release.get_future().share();
    std::mutex searchedMutex;
    juce::StringArray searched;
    // The runner replaces how a search is executed. Each call records its text under the mutex,
    // because the runner runs off the test thread. Only the first call blocks on the shared
    // future, which keeps that search in flight while the second description is typed.
    editor->getPromptSearch().setRunner ([&] (const std::shared_ptr<ToneSearch>& search, const juce::String& text,
                                  const juce::String& collection, const juce::StringArray& favourites,
                                  const juce::StringArray& tags)
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> lock (searchedMutex);
            searched.add (text);
            first = searched.size() == 1;
        }
        if (first)
            released.wait(); // the first search stays in flight until the test lets it go
        return search->search (text, collection, {}, favourites, tags);
    });

    editor->setPage (EditorPage::TonePrompt);
    searchBox().setText ("bright lead", true);
    runMessages();
    findButton().onClick();
    ASSERT_EQ (findButton().getButtonText(), "Cancel");

    searchBox().setText ("warm clean chords with a little room", true);
    runMessages();
    EXPECT_EQ (statusText(), "Listening to your description...");
    juce::Thread::sleep (350); // past the live search's due time
    // Two ticks after the due time would start the live search if it were not held back. The
    // unchanged status and the Cancel label show it is still waiting.
    editor->tick();
    editor->tick();
    EXPECT_EQ (statusText(), "Listening to your description...") << "the armed search waits";
    EXPECT_EQ (findButton().getButtonText(), "Cancel");

    release.set_value();
    collectSearch();

    std::lock_guard<std::mutex> lock (searchedMutex);
    ASSERT_EQ (searched.size(), 2) << "the typed description was searched after the running search";
    EXPECT_EQ (searched[1], "warm clean chords with a little room");
    EXPECT_TRUE (statusText().contains ("Understood: ")) << statusText();
    EXPECT_TRUE (loadButton().isEnabled());
}

TEST_F (TonePromptTest, AnEmptyDescriptionAsksForOne)
{
    editor->setPage (EditorPage::TonePrompt);
    findButton().onClick();
    EXPECT_EQ (statusText(), "Describe a sound to begin.");
    EXPECT_EQ (findButton().getButtonText(), "Find Presets");
}

TEST_F (TonePromptTest, AResultArrivingAfterAPageChangeIsDropped)
{
    editor->setPage (EditorPage::TonePrompt);
    searchBox().setText ("bright lead", true);
    runMessages();
    findButton().onClick();
    // Leaving the page while the search runs means the later collection must discard its result.
    // Coming back therefore shows neither the results status nor an enabled Load button.
    editor->setPage (EditorPage::Amp);
    collectSearch();
    editor->setPage (EditorPage::TonePrompt);
    EXPECT_NE (statusText(), "Previous search results. Select a preset, then Load.");
    EXPECT_FALSE (loadButton().isEnabled());
}
} // namespace
