// The Tone Prompt page: description, suggestion chips, live search scheduling, the search thread and
// its results.

#include "editor/SuvelEditor.h"

using namespace suvel;

namespace
{
constexpr const char* describeMessage = "Describe a sound to begin.";
constexpr const char* invalidMessage = "Use 500 characters or fewer and at most four line breaks.";

// Drops the key's last character and turns underscores into spaces. Only a trailing '-' adds the
// "less " prefix, so "warm_tone-" gives "less warm tone" and "bright+" gives "bright".
juce::String conceptLabel (const juce::String& key)
{
    auto label = key.dropLastCharacters (1).replaceCharacter ('_', ' ');
    return key.endsWithChar ('-') ? "less " + label : label;
}
} // namespace

// Builds the status text for a finished search. A "Clarification" status returns at once, without
// the concept list. Any status not named here counts as a success and uses the tier: a tier
// "Strong" gives "Strong matches. Select a preset to hear it.". The other statuses then get the
// understood concepts added below.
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

    // Adds a second line listing every parsed concept in order, comma-separated, after the status
    // text.
    if (! result.intent.concepts.isEmpty())
    {
        juce::StringArray labels;
        for (const auto& key : result.intent.concepts)
            labels.add (conceptLabel (key));
        message << "\nUnderstood: " << labels.joinIntoString (", ") << ".";
    }
    return message;
}

// Hides any shown results and disables Load. A live search is armed only on the Tone Prompt page
// and only when there is text or a selected tag, and the current time is passed along with that
// choice. When nothing is armed, the list is emptied so stale rows don't stay visible.
void SuvelEditor::scheduleLiveSearch()
{
    showingResults = false;
    loadButton.setEnabled (false);

    promptSearch.restartLiveSearch (currentPage == EditorPage::TonePrompt
                                        && (searchBox.getText().trim().isNotEmpty() || ! selectedTags.isEmpty()),
                                    juce::Time::getMillisecondCounterHiRes());

    if (! promptSearch.isArmed())
    {
        visibleRows.clear();
        selectedRow = -1;
        presetListBox.updateContent();
    }

    statusLabel.setText (promptSearch.isArmed() ? "Listening to your description..." : describeMessage,
                         juce::dontSendNotification);
}

// Disarms the pending live search first, so it cannot fire again while this explicit search runs
// or is cancelled.
void SuvelEditor::beginSearch()
{
    promptSearch.disarm();

    // While a search runs, this call acts as Cancel. The button text is restored later, when
    // pollToneSearch takes the finished result.
    if (promptSearch.isRunning())
    {
        // The worker runs to its end; its result is dropped because the generation moved.
        promptSearch.invalidate();
        statusLabel.setText ("Cancelling search...", juce::dontSendNotification);
        return;
    }

    const auto text = searchBox.getText();
    const auto intent = promptSearch.parsePrompt (text, selectedTags);
    // Empty or invalid input never starts a worker. scheduleLiveSearch resets the page, but with
    // text present it re-arms the live search, so that search is disarmed again. The status it set
    // is then overwritten with the precise reason.
    if (intent.status == "Empty" || intent.status == "Invalid")
    {
        scheduleLiveSearch();
        promptSearch.disarm();
        statusLabel.setText (intent.status == "Empty" ? describeMessage : invalidMessage, juce::dontSendNotification);
        return;
    }

    // Only a prompt that parsed is kept as the remembered text.
    processor.promptText = text;
    statusLabel.setText ("Searching installed development presets...", juce::dontSendNotification);
    showingResults = false;
    loadButton.setEnabled (false);
    findButton.setButtonText ("Cancel");

    // If the worker could not start, the button and status go back to their idle state. Otherwise
    // they stay as "Cancel" until pollToneSearch restores them.
    if (! promptSearch.start (text, collectionBox.getText(), processor.favorites, selectedTags))
    {
        findButton.setButtonText ("Find Presets");
        statusLabel.setText (describeMessage, juce::dontSendNotification);
    }
}

// Does nothing until takeFinished yields a finished search. The button label is reset for every
// finished search, including a cancelled or stale one, so "Cancel" never sticks.
void SuvelEditor::pollToneSearch()
{
    auto finished = promptSearch.takeFinished();
    if (! finished.has_value())
        return;

    findButton.setButtonText ("Find Presets");

    if (! finished->current || currentPage != EditorPage::TonePrompt)
        return; // a page change or newer input came in between

    // Each accepted result starts again with five visible rows.
    searchResult = std::move (finished->result);
    showingResults = true;
    visibleResultCount = 5;
    showSearchResults();
    statusLabel.setText (searchStatusMessage (searchResult), juce::dontSendNotification);
    repaint();
}

// Lists the preset indices of the first min(matches, visibleResultCount) matches. For example, 12
// matches show 5 rows, then 10 after one Show More. Load is enabled only when a row is selected
// and results are showing, so after Clear it stays disabled.
void SuvelEditor::showSearchResults()
{
    visibleRows.clear();
    const auto count = juce::jmin ((int) searchResult.matches.size(), visibleResultCount);
    for (int i = 0; i < count; ++i)
        visibleRows.push_back (searchResult.matches[(size_t) i].presetIndex);

    selectFirstRow();
    loadButton.setEnabled (selectedRow >= 0 && showingResults);
}

// With no valid selected row there is nothing to check, so it reports current. Otherwise the
// preset must still exist with the same id and revision, and a preset without "presetRevision"
// counts as revision 1. A mismatch, a missing list or an out-of-range index re-arms the live
// search and blocks loading.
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

// Draws at most three reasons in the row's second line, with " profile" removed from each. The
// text is placed at fixed offsets within the row and clipped to width - 122.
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

// Return only searches while the Tone Prompt page is shown.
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

// Toggles the tag, then rebuilds so the chips show their new selected state.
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

// The search box is cleared without a change notification. showSearchResults, run on the now-empty
// result, empties the list and disables Load.
void SuvelEditor::onClearClicked()
{
    selectedTags.clear();
    searchBox.setText ({}, false);
    processor.promptText.clear();
    searchResult = SearchResult();
    showingResults = false;
    showSearchResults();
}

// Passing true sends the text-change notification, so the box reacts as if the description had
// been typed.
void SuvelEditor::onExampleClicked (const juce::String& description)
{
    selectedTags.clear();
    searchBox.setText (description, true);
}

// Grows the list five rows at a time up to 20: 5, 10, 15, 20, then stays at 20.
void SuvelEditor::onShowMoreClicked()
{
    visibleResultCount = juce::jmin (visibleResultCount + 5, 20);
    showSearchResults();
}

void SuvelEditor::presetLibraryChanged()
{
    // The saved or imported preset becomes searchable; a search still running is dropped.
    promptSearch.rebuildIndex (processor.presetList);
}
