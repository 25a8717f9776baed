#pragma once

#include "core/Resources.h"
#include "core/processor/SuvelProcessor.h"
#include "editor/TapTempo.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/Page.h"
#include "editor/pages/PageCanvas.h"
#include "editor/pages/PageHost.h"
#include "editor/prompt/PromptSearch.h"
#include "editor/look/SuvelLook.h"
#include "search/SearchResult.h"
#include "search/ToneSearch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace suvel
{
class AdvancedControls;
class SettingsPage;
class TunerPanel;
class UpdatePanel;

/** The design canvas and the window size limits. */
namespace EditorCanvas
{
    constexpr int width = 1600, height = 900;
    constexpr int minWidth = 1120, minHeight = 630, maxWidth = 2400, maxHeight = 1350;
    constexpr int initialWidth = 1280, initialHeight = 720;

    /** Scales the canvas to fit a window of this size and centres it. */
    juce::AffineTransform transformFor (int windowWidth, int windowHeight);
} // namespace EditorCanvas

/** A preset name without the characters file systems refuse (< > : " / \ | ? * and control
    characters); everything else is kept. */
juce::String fileNameFromPresetName (const juce::String& presetName);

/** The file the save dialog proposes: the preset's name with ".suvel.json" in the documents folder,
    so a name such as "A/B" stays one file. */
juce::File proposedPresetFile (const juce::String& presetName);

/** The status line for an accepted search result, with the understood concepts on a second line. */
juce::String searchStatusMessage (const SearchResult& result);
} // namespace suvel

/** The plug-in window: nine pages on one 1600 x 900 canvas scaled to the window. It keeps only view
    state; everything that outlives it lives in the processor. Every page change rebuilds the page's
    widgets from scratch. */
class SuvelEditor : public juce::AudioProcessorEditor,
                    private juce::Timer,
                    public juce::ListBoxModel,
                    private suvel::PageHost
{
public:
    explicit SuvelEditor (SuvelProcessor&);
    ~SuvelEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // The preset list rows of the Presets and Tone Prompt pages.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    void setPage (int page) override;
    int getCurrentPage() const noexcept override { return currentPage; }
    void openUpdatePanel() override;
    void toggleTuner();

    /** The canvas every widget sits on, and the widgets of the current page in creation order. */
    juce::Component& getContent() noexcept { return content; }
    const std::vector<std::unique_ptr<juce::Component>>& getPageWidgets() const noexcept { return pageWidgets; }
    suvel::AdvancedControls* getAdvancedControls() const noexcept { return advancedControls.get(); }
    suvel::TunerPanel* getTunerPanel() const noexcept { return tunerPanel.get(); }
    suvel::UpdatePanel* getUpdatePanel() const noexcept { return updatePanel.get(); }

    juce::TextEditor& getSearchBox() noexcept { return searchBox; }
    juce::TextButton& getFindButton() noexcept { return findButton; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::String getStatusText() const { return statusLabel.getText(); }

    /** Counts one tap of tap tempo at this millisecond time; from the third counted tap on it
        sets the internal tempo. */
    void registerTap (double milliseconds);

    /** Runs one tick of the 30 Hz timer at once. */
    void tick() { timerCallback(); }

    /** The Tone Prompt's search: tests put their own runner in place to hold a search in flight. */
    suvel::PromptSearch& getPromptSearch() noexcept { return promptSearch; }

private:
    void timerCallback() override;
    void build();
    void applyCanvasTransform();
    suvel::Page& pageShown();

    // What the pages ask of the window
    void rebuildPage() override;
    void repaintCanvasArea (juce::Rectangle<float> area) override;
    juce::Component& getWindow() noexcept override { return *this; }
    void showMessageBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) override;

    // Layouts
    void buildHeaderAndFooter (suvel::PageCanvas&);
    void buildLibrarySidebar (suvel::PageCanvas&);
    void buildPresetsPage (suvel::PageCanvas&);
    void buildTonePromptPage (suvel::PageCanvas&);

    // Painting
    void paintLibraryDecor (juce::Graphics&);
    void paintHeaderAndFooter (juce::Graphics&);
    void paintEmptyLibrary (juce::Graphics&);
    void paintPresetDetails (juce::Graphics&);

    // Commands
    void onPreviousPreset();
    void onNextPreset();
    void onPageTab (int page);
    void onSettingsClicked();
    void onMetronomeClicked();
    void onSaveClicked();
    void onFavoriteClicked();
    void onTonePromptClicked();
    void onPresetsClicked();
    void onTapTempo();
    void onTunerClicked();
    void onImportClicked();
    void onAdvancedClicked();
    void showStatusWarning (const juce::String& title);
    void closeDialogs();
    void presetLibraryChanged();

    // Library browser
    void applyLibraryFilter();
    void loadSelectedPreset();
    void createPlaylist();
    void onLibraryViewClicked (const juce::String& view);
    void onPlaylistClicked (int playlistIndex);
    void onCategoryClicked (const juce::String& category);
    void onPresetNameClicked();
    void onLoadClicked();
    void onSearchTextChanged();
    void paintResultRow (int row, juce::Graphics&, int width, const juce::var& preset);
    void paintMatchReasons (int row, juce::Graphics&, int width);
    bool selectedMatchIsCurrent();
    void selectFirstRow();

    // Tone Prompt
    void scheduleLiveSearch();
    void beginSearch();
    void showSearchResults();
    void pollToneSearch();
    void onSearchReturnKey();
    void onFindClicked();
    void onCollectionChanged();
    void onTagClicked (const juce::String& tag);
    void onClearClicked();
    void onExampleClicked (const juce::String& description);
    void onShowMoreClicked();

    //==============================================================================
    SuvelProcessor& processor;
    suvel::SuvelLook look;
    juce::Component content;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::vector<std::unique_ptr<juce::Component>> pageWidgets;
    suvel::PageImages pageImages;
    std::shared_ptr<suvel::PageImages> sharedPageImages;
    bool pageImagesCopied = false;
    suvel::PromptSearch promptSearch;
    std::array<std::unique_ptr<suvel::SoundPage>, 6> soundPages;
    std::unique_ptr<suvel::SettingsPage> settingsPage;
    suvel::SearchResult searchResult;
    juce::TextEditor searchBox;
    juce::ListBox presetListBox { "Presets", this };
    juce::Label statusLabel;
    juce::TextButton presetNameButton;
    juce::TextButton findButton { "Find Presets" };
    juce::TextButton loadButton { "Load Preset" };
    juce::Label counterLabel;
    juce::ComboBox collectionBox;
    juce::StringArray selectedTags;
    juce::String librarySearchText;
    bool showingResults = false;
    std::vector<int> visibleRows;
    int selectedRow = -1;
    int currentPage = suvel::EditorPage::Amp;
    int lastSoundPage = suvel::EditorPage::Amp;
    int visibleResultCount = 5;
    juce::String categoryFilter { "All" };
    juce::String libraryView { "Presets" };
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<suvel::TunerPanel> tunerPanel;
    std::unique_ptr<suvel::AdvancedControls> advancedControls;
    std::unique_ptr<suvel::UpdatePanel> updatePanel;
    bool updateNoticeShown = false;
    suvel::TapTempo tapTempo;
    juce::String shownPresetName;
    int shownVisualVariant = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuvelEditor)
};
