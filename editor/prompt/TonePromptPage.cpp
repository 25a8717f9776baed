/*
 * Runs the Tone Prompt page on top of the shared library panel and a PromptSearch. Edits to the
 * text, tags or collection go through scheduleLiveSearch, which drops any search in flight and
 * arms a delayed one. tick starts that search once due and keeps the counter and Find button
 * current. pollToneSearch takes a finished result, drops it if stale or off this page, and shows
 * its first matches. Find, Return and the live search all meet in beginSearch.
 */
#include "editor/prompt/TonePromptPage.h"

#include "editor/look/SuvelLook.h"
#include "editor/pages/EditorPage.h"
#include "editor/prompt/ResultRowPainter.h"
#include "editor/prompt/SearchStatusMessage.h"

namespace suvel
{

namespace
{
struct SuggestionChip { const char* caption; const char* tag; };
// Seven chips, which build's loop counts on; the caption is shown, and the tag is what
// selectedTags holds and the search receives.
const SuggestionChip suggestionChips[] = {
    { "Clean", "clean" }, { "Ambient", "ambient" }, { "Lead", "lead" }, { "Warm", "warm" },
    { "Indie", "indie" }, { "Wide", "wide" }, { "Expressive", "expressive" },
};

double now()
{
    // Milliseconds, the same unit as PromptSearch::liveSearchDelayMs.
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

TonePromptPage::TonePromptPage (const EditorServices& p, PageHost& h, LibraryPanel& l, PromptSearch& s, const PageImages& i)
    : services (p), host (h), library (l), search (s), images (i)
{
    findButton.onClick = [this] { onFindClicked(); };

    // Announced asynchronously, so the handler installed right after runs once shortly after.
    collectionBox.addItemList ({ "Installed", "Factory", "My Presets", "Favorites" }, 1);
    // Item ids start at 1, so this selects "Installed"; the search receives the box's text, not
    // its id.
    collectionBox.setSelectedId (1);
    collectionBox.setName ("Search collection");
    collectionBox.onChange = [this] { onCollectionChanged(); };

    counterLabel.setName ("Description character count");
}

void TonePromptPage::hide()
{
    // These three are page members added straight to the content rather than adopted by the
    // canvas, so hiding the page has to hide them here.
    for (juce::Component* own : { (juce::Component*) &collectionBox, (juce::Component*) &counterLabel,
                                  (juce::Component*) &findButton })
        own->setVisible (false);
}

//==============================================================================
void TonePromptPage::build (PageCanvas& canvas)
{
    library.buildSidebar (canvas, *this, nullptr);

    canvas.addCaption ("Find Your Tone", { 262, 152, 745, 60 }, 44.0f);
    canvas.addCaption ("Describe the sound you imagine. Search stays on this device.", { 264, 219, 780, 62 }, 22.0f);

    auto& searchBox = library.getSearchBox();
    searchBox.setBounds (264, 313, 780, 208);
    searchBox.setTextToShowWhenEmpty ("Type a description of the tone you want...", Palette::mutedInk);
    searchBox.setMultiLine (true, false);
    searchBox.setReturnKeyStartsNewLine (false);
    // No notification: restoring the stored prompt on a rebuild must not count as an edit and
    // schedule a search.
    searchBox.setText (services.promptText, false);

    auto& content = canvas.getContent();
    content.addAndMakeVisible (findButton);
    findButton.setBounds (840, 538, 204, 46);
    library.getStatusLabel().setBounds (267, 640, 780, 64);
    content.addAndMakeVisible (counterLabel);
    counterLabel.setBounds (267, 540, 140, 36);
    // The 500 matches the limit named in descriptionTooLongMessage; tick keeps the count current.
    counterLabel.setText (juce::String (searchBox.getText().length()) + " / 500", juce::dontSendNotification);
    content.addAndMakeVisible (collectionBox);
    collectionBox.setBounds (425, 541, 235, 40);

    canvas.addPageButton ("Clear", { 683, 541, 137, 40 }, [this] { onClearClicked(); }, false);
    library.getPresetListBox().setBounds (1090, 270, 478, 440);
    library.getPresetListBox().setRowHeight (88);
    library.getLoadButton().setBounds (1110, 733, 433, 45);
    canvas.addCaption ("Suggestions", { 1102, 205, 253, 45 }, 27.0f);

    for (int k = 0; k < 7; ++k)
    {
        const juce::String tag (suggestionChips[k].tag);
        // Chips sit 112 px apart from x 267, each 106 wide, so the seventh spans 939 to 1045; the
        // toggle shows whether the tag is selected.
        canvas.addPageButton (suggestionChips[k].caption, { 267 + 112 * k, 599, 106, 34 }, [this, tag] { onTagClicked (tag); },
                              selectedTags.contains (tag));
    }

    canvas.addPageButton ("Chords that stay clear", { 269, 710, 360, 55 }, [this] { onChordsExampleClicked(); }, false);
    canvas.addPageButton ("Notes that keep singing", { 660, 710, 382, 55 }, [this] { onSingingExampleClicked(); }, false);
    canvas.addPageButton ("Show More", { 1360, 198, 180, 40 }, [this] { onShowMoreClicked(); }, false);

    // After a rebuild the rows of the previous search return, so the status line says which kind
    // the rows are.
    showSearchResults();
    library.setStatusText (showingResults ? "Previous search results. Select a preset, then Load."
                                          : "Suggestions update as you type. Select a preset, then Load.");
}

void TonePromptPage::paint (juce::Graphics& g)
{
    library.paintBackdrop (g);

    g.setColour (Palette::surface.withAlpha (0.88f));
    g.fillRoundedRectangle (1074.0f, 184.0f, 504.0f, 611.0f, 14.0f);
    g.setColour (Palette::border.withAlpha (0.5f));
    g.drawRoundedRectangle (1074.0f, 184.0f, 504.0f, 611.0f, 14.0f, 1.0f);
}

void TonePromptPage::paintRow (int row, const juce::var& preset, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows past the matches, or any row before a search, get no match and so no reasons line.
    const auto* match = juce::isPositiveAndBelow (row, (int) searchResult.matches.size()) ? &searchResult.matches[(size_t) row]
                                                                                         : nullptr;
    paintResultRow (g, preset, match, images, width, height, selected);
}

void TonePromptPage::tick()
{
    // An armed live search waits for the one in flight to be collected first (pollToneSearch).
    if (search.isLiveSearchDue (now()))
        beginSearch();

    const auto text = library.getSearchBox().getText();
    counterLabel.setText (juce::String (text.length()) + " / 500", juce::dontSendNotification);
    // Find is enabled by non-blank text or at least one selected tag, the same test
    // scheduleLiveSearch uses to arm.
    findButton.setEnabled (text.trim().isNotEmpty() || ! selectedTags.isEmpty());
}

//==============================================================================
void TonePromptPage::scheduleLiveSearch()
{
    showingResults = false;
    library.getLoadButton().setEnabled (false);

    const bool somethingToSearch = library.getSearchBox().getText().trim().isNotEmpty() || ! selectedTags.isEmpty();
    // Armed only on this page and with something to search; restartLiveSearch drops any search in
    // flight either way, so a late result is never shown over newer input.
    search.restartLiveSearch (host.getCurrentPage() == EditorPage::TonePrompt && somethingToSearch, now());

    if (! search.isArmed())
        library.clearRows(); // when armed, the old rows stay until a result replaces them

    library.setStatusText (search.isArmed() ? "Listening to your description..." : describeSoundMessage);
}

void TonePromptPage::beginSearch()
{
    // Disarming first keeps tick from starting this again while the search it starts is pending.
    search.disarm();

    // While a search runs the Find button reads "Cancel", so a second press lands here.
    if (search.isRunning())
    {
        // The worker runs to its end; its result is dropped because the generation moved.
        search.invalidate();
        library.setStatusText ("Cancelling search...");
        return;
    }

    const auto text = library.getSearchBox().getText();
    const auto intent = search.parsePrompt (text, selectedTags);
    if (intent.status == "Empty" || intent.status == "Invalid")
    {
        // scheduleLiveSearch arms for a too-long text, so the disarm after it keeps tick from
        // retrying the same input each time the delay passes.
        scheduleLiveSearch();
        search.disarm();
        library.setStatusText (intent.status == "Empty" ? describeSoundMessage : descriptionTooLongMessage);
        return;
    }

    services.promptText = text;
    library.setStatusText ("Searching installed development presets...");
    showingResults = false;
    library.getLoadButton().setEnabled (false);
    findButton.setButtonText ("Cancel");

    // On failure nothing is pending, so the button and status go back to their idle state.
    if (! search.start (text, collectionBox.getText(), services.library.getFavorites(), selectedTags))
    {
        findButton.setButtonText ("Find Presets");
        library.setStatusText (describeSoundMessage);
    }
}

void TonePromptPage::pollToneSearch()
{
    auto finished = search.takeFinished();
    if (! finished.has_value())
        return;

    // Every taken result ends the search, current or not, so the button returns to "Find Presets"
    // before the staleness test.
    findButton.setButtonText ("Find Presets");

    if (! finished->current || host.getCurrentPage() != EditorPage::TonePrompt)
        return; // a page change or newer input came in between

    searchResult = std::move (finished->result);
    showingResults = true;
    // A fresh result starts at five visible rows; Show More raises this.
    visibleResultCount = 5;
    showSearchResults();
    library.setStatusText (searchStatusMessage (searchResult));
    host.getWindow().repaint();
}

void TonePromptPage::showSearchResults()
{
    std::vector<int> rows;
    const auto count = juce::jmin ((int) searchResult.matches.size(), visibleResultCount);
    for (int i = 0; i < count; ++i)
        rows.push_back (searchResult.matches[(size_t) i].presetIndex);

    library.showRows (std::move (rows));
    // Load needs a selected row and rows that are real results, not ones left over while a live
    // search is armed.
    library.getLoadButton().setEnabled (library.getSelectedRow() >= 0 && showingResults);
}

bool TonePromptPage::mayLoadSelectedRow()
{
    return showingResults && selectedMatchIsCurrent();
}

bool TonePromptPage::selectedMatchIsCurrent()
{
    const int row = library.getSelectedRow();
    // A row outside the matches has nothing to check and passes.
    if (! juce::isPositiveAndBelow (row, (int) searchResult.matches.size()))
        return true;

    const auto& match = searchResult.matches[(size_t) row];
    if (const auto preset = services.library.getPreset (match.presetIndex); ! preset.isVoid() && match.stillNames (preset))
        return true;

    // A preset that is gone, or that its stored match no longer names, starts a new live search;
    // the status line then replaces the one scheduleLiveSearch set.
    scheduleLiveSearch();
    library.setStatusText ("This preset changed. Search again before loading.");
    return false;
}

//==============================================================================
void TonePromptPage::searchTextChanged()
{
    // Stored so that a rebuild restores the text.
    services.promptText = library.getSearchBox().getText();
    scheduleLiveSearch();
}

void TonePromptPage::searchReturnKey()
{
    beginSearch();
}

void TonePromptPage::onFindClicked()
{
    beginSearch();
}

void TonePromptPage::onCollectionChanged()
{
    scheduleLiveSearch();
}

void TonePromptPage::onTagClicked (const juce::String& tag)
{
    if (selectedTags.contains (tag))
        selectedTags.removeString (tag);
    else
        selectedTags.add (tag);

    scheduleLiveSearch();
    // The rebuild redraws the chip buttons with their new toggle states.
    host.rebuildPage();
}

void TonePromptPage::onClearClicked()
{
    selectedTags.clear();
    // Set without notification, so clearing schedules no live search; the emptied result leaves no
    // rows.
    library.getSearchBox().setText ({}, false);
    services.promptText = {};
    searchResult = SearchResult();
    showingResults = false;
    showSearchResults();
}

void TonePromptPage::onChordsExampleClicked()
{
    onExampleClicked ("I want to hear each note in a chord, with just a little room around the guitar and no delay.");
}

void TonePromptPage::onSingingExampleClicked()
{
    onExampleClicked ("Let the notes sing and hang, with a cloud of sound around the guitar.");
}

void TonePromptPage::onExampleClicked (const juce::String& description)
{
    // Tags are cleared so the example is searched on its own.
    selectedTags.clear();
    library.getSearchBox().setText (description, true); // the change notice runs searchTextChanged
}

void TonePromptPage::onShowMoreClicked()
{
    // Each press adds five rows, capped at 20: 5, 10, 15, 20, then 20.
    visibleResultCount = juce::jmin (visibleResultCount + 5, 20);
    showSearchResults();
}

} // namespace suvel
