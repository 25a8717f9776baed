#pragma once

#include "core/Resources.h"
#include "editor/EditorServices.h"
#include "editor/access/FocusRing.h"
#include "editor/access/PanelFocus.h"
#include "editor/library/LibraryPanel.h"
#include "editor/library/PresetFiles.h"
#include "editor/library/PresetsPage.h"
#include "editor/look/SuvelLook.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/Page.h"
#include "editor/pages/PageHost.h"
#include "editor/pages/SettingsPage.h"
#include "editor/prompt/PromptSearch.h"
#include "editor/prompt/TonePromptPage.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace suvel
{
class AdvancedControls;
class MidiLearnMenu;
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
} // namespace suvel

/** The plug-in window: nine pages on one 1600 x 900 canvas scaled to the window. The window is the
    frame around the pages: the header and footer every page shows, page switching, the 30 Hz timer,
    the keyboard shortcuts and the overlay panels. Each page is an object of its own that the window
    keeps for its whole life; every page change rebuilds the page's widgets from scratch. The window
    keeps only view state; everything that outlives it lives in the sound and the services around it. */
class SuvelEditor : public juce::AudioProcessorEditor,
                    public juce::FileDragAndDropTarget,
                    private juce::Timer,
                    private suvel::PageHost,
                    private suvel::MidiControl::Listener
{
public:
    explicit SuvelEditor (suvel::EditorServices);
    ~SuvelEditor() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** Files dropped on the Cab page load as impulse responses. */
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void setPage (int page) override;
    int getCurrentPage() const noexcept override { return currentPage; }
    void openUpdatePanel() override;
    void toggleTuner();

    /** Counts one tap of tap tempo at this millisecond time; from the third counted tap on it sets
        the internal tempo. */
    void registerTap (double milliseconds);

    /** Runs one tick of the 30 Hz timer at once. */
    void tick() { timerCallback(); }

    /** The canvas every widget sits on, and the widgets of the current page in creation order. */
    juce::Component& getContent() noexcept { return content; }
    const std::vector<std::unique_ptr<juce::Component>>& getPageWidgets() const noexcept { return pageWidgets; }
    suvel::AdvancedControls* getAdvancedControls() const noexcept { return advancedControls.get(); }
    suvel::TunerPanel* getTunerPanel() const noexcept { return tunerPanel.get(); }
    suvel::UpdatePanel* getUpdatePanel() const noexcept { return updatePanel.get(); }
    const suvel::FocusRing& getFocusRing() const noexcept { return focusRing; }

    /** The parts of the library pages and the Tone Prompt's search. */
    suvel::LibraryPanel& getLibraryPanel() noexcept { return library; }
    suvel::TonePromptPage& getTonePromptPage() noexcept { return tonePromptPage; }
    suvel::PromptSearch& getPromptSearch() noexcept { return promptSearch; }

private:
    void timerCallback() override;
    void build();
    void buildHeaderAndFooter (suvel::PageCanvas&);
    void paintHeaderAndFooter (juce::Graphics&);
    void applyCanvasTransform();
    suvel::Page& pageShown() noexcept;
    suvel::SoundPage& soundPage (int page) noexcept;
    void showPage (int page);
    void closeDialogs();
    bool keyPressedForAccess (const juce::KeyPress&);

    // What the pages ask of the window
    void rebuildPage() override;
    void repaintCanvasArea (juce::Rectangle<float> area) override;
    juce::Component& getWindow() noexcept override { return *this; }
    void showMessageBox (juce::MessageBoxIconType, const juce::String& title, const juce::String& message) override;

    // What the header and footer buttons do
    void onPreviousPreset();
    void onNextPreset();
    void onPageTab (int page);
    void onSettingsClicked();
    void onPresetNameClicked();
    void onMetronomeClicked();
    void onSaveClicked();
    void onFavoriteClicked();
    void onTonePromptClicked();
    void onPresetsClicked();
    void onTapTempo();
    void onTunerClicked();
    void onAdvancedClicked();

    // What MIDI asks of the window
    void midiActionFired (suvel::MidiAction) override;
    void midiSetupChanged() override;
    /** The MIDI context menu on a header or footer button that runs this action. */
    void addActionLearnMenu (juce::Component* button, suvel::MidiAction);

    //==============================================================================
    suvel::EditorServices services;
    suvel::SuvelLook look;
    juce::Component content;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::vector<std::unique_ptr<juce::Component>> pageWidgets;
    suvel::PageImages pageImages;
    std::shared_ptr<suvel::PageImages> sharedPageImages;
    bool pageImagesCopied = false;
    juce::TextButton presetNameButton;

    suvel::PromptSearch promptSearch;
    suvel::PresetFiles presetFiles;
    suvel::LibraryPanel library;
    suvel::PresetsPage presetsPage;
    suvel::TonePromptPage tonePromptPage;
    std::array<std::unique_ptr<suvel::SoundPage>, 6> soundPages;
    suvel::SettingsPage settingsPage;

    int currentPage = suvel::EditorPage::Amp;
    int lastSoundPage = suvel::EditorPage::Amp;
    std::unique_ptr<suvel::TunerPanel> tunerPanel;
    std::unique_ptr<suvel::AdvancedControls> advancedControls;
    std::unique_ptr<suvel::UpdatePanel> updatePanel;
    bool updateNoticeShown = false;

    // What the timer last showed, and the header widgets it keeps in step until the next build.
    juce::String shownPresetName;
    int shownVisualVariant = -1;
    juce::Component::SafePointer<juce::Button> favoriteButton;
    juce::Component::SafePointer<juce::Button> metronomeButton;
    std::vector<std::unique_ptr<suvel::MidiLearnMenu>> actionLearnMenus; // on this build's buttons
    bool midiSetupShownStale = false;

    // Keyboard and screen-reader access: the focus ring and the focus kept inside an open panel.
    suvel::FocusRing focusRing;
    suvel::PanelFocus panelFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuvelEditor)
};
