#pragma once

#include "editor/access/ChoiceBox.h"
#include "editor/library/LibraryPage.h"
#include "editor/library/LibraryPanel.h"
#include "editor/pages/PageHost.h"
#include "editor/prompt/PromptSearch.h"

namespace suvel
{

/** The Tone Prompt page: a description and suggestion chips, searched by themselves 300 ms after
    the last change (or at once with "Find Presets" or Return), shown as up to 5 ranked presets (20
    with "Show More") with their artwork, tags and reasons. Loading a row first checks that the
    preset is still the one that was ranked. The description lives in the services; the chosen
    tags, the collection and the last accepted result live here, for as long as the editor. */
class TonePromptPage : public LibraryPage
{
public:
    TonePromptPage (const EditorServices&, PageHost&, LibraryPanel&, PromptSearch&, const PageImages&);

    void build (PageCanvas&) override;
    void paint (juce::Graphics&) override;
    void tick() override;
    void paintRow (int row, const juce::var& preset, juce::Graphics&, int width, int height, bool selected) override;
    bool offersLoading() const override { return showingResults; }
    bool mayLoadSelectedRow() override;
    void searchTextChanged() override;
    void searchReturnKey() override;

    /** Hides the page's own lasting widgets: every rebuild starts with them out of sight. */
    void hide();

    /** Takes a finished search on every tick, whatever the page; shows it when it is still wanted
        and this page is shown, drops it otherwise. */
    void pollToneSearch();

    /** Drops the rows shown and the search in flight, and arms the live search when there is
        something to search. */
    void scheduleLiveSearch();

    /** Cancels the search in flight, or understands the description and starts a search. */
    void beginSearch();

    /** Lists the first visibleResultCount matches of the accepted result. */
    void showSearchResults();

    bool isShowingResults() const noexcept { return showingResults; }

    juce::TextButton& getFindButton() noexcept { return findButton; }
    juce::ComboBox& getCollectionBox() noexcept { return collectionBox; }

private:
    bool selectedMatchIsCurrent();
    void onFindClicked();
    void onCollectionChanged();
    void onTagClicked (const juce::String& tag);
    void onClearClicked();
    void onChordsExampleClicked();
    void onSingingExampleClicked();
    void onExampleClicked (const juce::String& description);
    void onShowMoreClicked();

    EditorServices services;
    PageHost& host;
    LibraryPanel& library;
    PromptSearch& search;
    const PageImages& images;

    juce::TextButton findButton { "Find Presets" };
    juce::Label counterLabel;
    ChoiceBox collectionBox;
    juce::StringArray selectedTags;  // concept ids of the chosen chips, in the order chosen
    bool showingResults = false;     // the rows show an accepted result
    int visibleResultCount = 5;
    SearchResult searchResult;       // the last accepted result

    JUCE_DECLARE_NON_COPYABLE (TonePromptPage)
};

} // namespace suvel
