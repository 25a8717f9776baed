// The Tone Prompt page: description, suggestion chips, live search scheduling, the search thread and
// its results.

#include "editor/SuvelEditor.h"

#include <chrono>

using namespace suvel;

namespace
{
constexpr const char* describeMessage = "Describe a sound to begin.";
constexpr const char* invalidMessage = "Use 500 characters or fewer and at most four line breaks.";

bool isReady (const std::future<SearchResult>& future)
{
    return future.valid() && future.wait_for (std::chrono::seconds (0)) == std::future_status::ready;
}

/** The search thread's body: everything it needs was copied in, and nothing escapes it. */
SearchResult runToneSearch (const SuvelEditor::SearchRunner& runner, const std::shared_ptr<ToneSearch>& search,
                            const juce::String& text, const juce::String& collection,
                            const juce::StringArray& favourites, const juce::StringArray& tags)
{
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

juce::String conceptLabel (const juce::String& key)
{
    auto label = key.dropLastCharacters (1).replaceCharacter ('_', ' ');
    return key.endsWithChar ('-') ? "less " + label : label;
}
} // namespace

juce::String suvel::searchStatusMessage (const SearchResult& result)
{
    const auto& status = result.status;
    juce::String message;
    if (status == "Clarification")
        return "Please clarify the sound. Conflicting or unsupported description.";
    if (status == "Invalid")
        message = invalidMessage;
    else if (status == "Empty")
        message = describeMessage;
    else if (status == "NoMatch")
        message = "No preset matches all of these requirements.";
    else
        message = result.tier + " matches. Select a preset to hear it.";

    if (! result.intent.concepts.isEmpty())
    {
        juce::StringArray labels;
        for (const auto& key : result.intent.concepts)
            labels.add (conceptLabel (key));
        message << "\nUnderstood: " << labels.joinIntoString (", ") << ".";
    }
    return message;
}

void SuvelEditor::scheduleLiveSearch()
{
    ++generation;
    showingResults = false;
    loadButton.setEnabled (false);

    liveSearchArmed = currentPage == EditorPage::TonePrompt
                   && (searchBox.getText().trim().isNotEmpty() || ! selectedTags.isEmpty());
    liveSearchDue = juce::Time::getMillisecondCounterHiRes() + 300.0;

    if (! liveSearchArmed)
    {
        visibleRows.clear();
        selectedRow = -1;
        presetListBox.updateContent();
    }

    statusLabel.setText (liveSearchArmed ? "Listening to your description..." : describeMessage, juce::dontSendNotification);
}

void SuvelEditor::beginSearch()
{
    liveSearchArmed = false;

    if (searchFuture.valid() && ! isReady (searchFuture))
    {
        // The worker runs to its end; its result is dropped because the generation moved.
        ++generation;
        statusLabel.setText ("Cancelling search...", juce::dontSendNotification);
        return;
    }

    const auto text = searchBox.getText();
    const auto intent = toneSearch->parsePrompt (text, selectedTags);
    if (intent.status == "Empty" || intent.status == "Invalid")
    {
        scheduleLiveSearch();
        liveSearchArmed = false;
        statusLabel.setText (intent.status == "Empty" ? describeMessage : invalidMessage, juce::dontSendNotification);
        return;
    }

    processor.promptText = text;
    ++generation;
    searchGeneration = generation;
    statusLabel.setText ("Searching installed development presets...", juce::dontSendNotification);

    auto search = toneSearch;
    const auto collection = collectionBox.getText();
    const auto favourites = processor.favorites;
    const auto tags = selectedTags;

    showingResults = false;
    loadButton.setEnabled (false);
    findButton.setButtonText ("Cancel");

    if (searchThread.joinable())
        searchThread.join(); // its result is ready or taken, so this waits only for the thread's end

    std::packaged_task<SearchResult()> task ([runner = searchRunner, search, text, collection, favourites, tags]
                                             { return runToneSearch (runner, search, text, collection, favourites, tags); });
    searchFuture = task.get_future();

    try
    {
        searchThread = std::thread (std::move (task));
    }
    catch (const std::system_error&)
    {
        searchFuture = {};
        findButton.setButtonText ("Find Presets");
        statusLabel.setText (describeMessage, juce::dontSendNotification);
    }
}

void SuvelEditor::pollToneSearch()
{
    if (! isReady (searchFuture))
        return;

    auto result = searchFuture.get();
    findButton.setButtonText ("Find Presets");

    if (generation != searchGeneration || currentPage != EditorPage::TonePrompt)
        return; // a page change or newer input came in between

    searchResult = std::move (result);
    showingResults = true;
    visibleResultCount = 5;
    showSearchResults();
    statusLabel.setText (searchStatusMessage (searchResult), juce::dontSendNotification);
    repaint();
}

void SuvelEditor::showSearchResults()
{
    visibleRows.clear();
    const auto count = juce::jmin ((int) searchResult.matches.size(), visibleResultCount);
    for (int i = 0; i < count; ++i)
        visibleRows.push_back (searchResult.matches[(size_t) i].presetIndex);

    selectFirstRow();
    loadButton.setEnabled (selectedRow >= 0 && showingResults);
}

bool SuvelEditor::selectedMatchIsCurrent()
{
    if (! juce::isPositiveAndBelow (selectedRow, (int) searchResult.matches.size()))
        return true;

    const auto& match = searchResult.matches[(size_t) selectedRow];
    const auto* list = processor.presetList.getArray();
    if (list != nullptr && juce::isPositiveAndBelow (match.presetIndex, list->size()))
    {
        const auto& preset = list->getReference (match.presetIndex);
        const int revision = preset.hasProperty ("presetRevision") ? (int) preset["presetRevision"] : 1;
        if (preset["id"].toString() == match.id && revision == match.presetRevision)
            return true;
    }

    scheduleLiveSearch();
    statusLabel.setText ("This preset changed. Search again before loading.", juce::dontSendNotification);
    return false;
}

void SuvelEditor::paintMatchReasons (int row, juce::Graphics& g, int width)
{
    if (! juce::isPositiveAndBelow (row, (int) searchResult.matches.size()))
        return;

    juce::StringArray reasons;
    const auto& all = searchResult.matches[(size_t) row].reasons;
    for (int i = 0; i < juce::jmin (3, all.size()); ++i)
        reasons.add (all[i].replace (" profile", {}));

    g.setColour (Palette::mutedInk);
    g.setFont (sansFont (14.95f));
    g.drawText (reasons.joinIntoString ("  /  "), 102, 62, width - 122, 18, juce::Justification::centredLeft, true);
}

void SuvelEditor::onSearchReturnKey()
{
    if (currentPage == EditorPage::TonePrompt)
        beginSearch();
}

void SuvelEditor::onFindClicked()
{
    beginSearch();
}

void SuvelEditor::onCollectionChanged()
{
    scheduleLiveSearch();
}

void SuvelEditor::onTagClicked (const juce::String& tag)
{
    if (selectedTags.contains (tag))
        selectedTags.removeString (tag);
    else
        selectedTags.add (tag);

    scheduleLiveSearch();
    build();
    repaint();
}

void SuvelEditor::onClearClicked()
{
    selectedTags.clear();
    searchBox.setText ({}, false);
    processor.promptText.clear();
    searchResult = SearchResult();
    showingResults = false;
    showSearchResults();
}

void SuvelEditor::onExampleClicked (const juce::String& description)
{
    selectedTags.clear();
    searchBox.setText (description, true);
}

void SuvelEditor::onShowMoreClicked()
{
    visibleResultCount = juce::jmin (visibleResultCount + 5, 20);
    showSearchResults();
}

void SuvelEditor::presetLibraryChanged()
{
    // The saved or imported preset becomes searchable; a search still running is dropped.
    ++generation;
    toneSearch = std::make_shared<ToneSearch> (processor.presetList);
}
