// The Tone Prompt page: description, suggestion chips, live search scheduling and results.
// The ranking itself is the tone search's; it joins this page through beginSearch, pollToneSearch
// and showSearchResults once it is part of the build. Until then a request only keeps the
// description and says that no ranking is available.

#include "editor/SuvelEditor.h"

using namespace suvel;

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

    statusLabel.setText (liveSearchArmed ? "Listening to your description..." : "Describe a sound to begin.",
                         juce::dontSendNotification);
}

void SuvelEditor::beginSearch()
{
    liveSearchArmed = false;

    const auto text = searchBox.getText();
    if (text.trim().isEmpty() && selectedTags.isEmpty())
    {
        scheduleLiveSearch();
        liveSearchArmed = false;
        statusLabel.setText ("Describe a sound to begin.", juce::dontSendNotification);
        return;
    }

    processor.promptText = text;
    ++generation;
    searchGeneration = generation;
    statusLabel.setText ("Tone search is not available in this build.", juce::dontSendNotification);
}

void SuvelEditor::pollToneSearch()
{
    // No search runs without the tone search; nothing to collect.
}

void SuvelEditor::showSearchResults()
{
    visibleRows.clear(); // filled from the accepted result's matches once the search is joined
    selectFirstRow();
    loadButton.setEnabled (selectedRow >= 0 && showingResults);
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

void SuvelEditor::paintMatchReasons (int, juce::Graphics&, int)
{
    // Rows without a match draw no reasons; matches come with the tone search.
}

void SuvelEditor::presetLibraryChanged()
{
    // The search index is rebuilt over the grown list here once the tone search is joined.
    ++generation;
}
