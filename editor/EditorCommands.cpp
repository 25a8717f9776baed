// What the header, footer, sound-page and Settings buttons do.

#include "editor/SuvelEditor.h"

#include "editor/widgets/AdvancedControls.h"

#include <utility>

using namespace suvel;

// Builds a preset's file name by dropping control characters (below 0x20 and 0x7f to 0x9f) and the
// characters in refused, keeping everything else in order. An empty or fully refused name gives an
// empty string. The rest of the file holds the editor's button handlers. Most of them step
// processor.presetIndex, switch pages through setPage, or flip processor state. Save and Import
// open an async FileChooser held in fileChooser while the dialog is up. Their callbacks go through
// a SafePointer because the editor can be gone by the time the dialog returns.
juce::String suvel::fileNameFromPresetName (const juce::String& presetName)
{
    // Only what file systems refuse goes: "Lead #2, Bright" keeps its sign and comma.
    static const juce::String refused ("<>:\"/\\|?*");
    juce::String name;
    for (auto c : presetName)
        if (c >= 0x20 && ! (c >= 0x7f && c <= 0x9f) && ! refused.containsChar (c))
            name << juce::String::charToString (c);
    return name;
}

juce::File suvel::proposedPresetFile (const juce::String& presetName)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (fileNameFromPresetName (presetName) + ".suvel.json");
}

void SuvelEditor::onPreviousPreset()
{
    const int index = processor.presetIndex.load();
    // Stops at the first preset; there is no wrap-around.
    if (index > 0)
        processor.applyPreset (index - 1);
}

void SuvelEditor::onNextPreset()
{
    const int index = processor.presetIndex.load();
    const auto* list = processor.presetList.getArray();
    // A missing list or the last index leaves the preset unchanged.
    if (list != nullptr && index + 1 < list->size())
        processor.applyPreset (index + 1);
}

void SuvelEditor::onPageTab (int page)
{
    setPage (page);
}

void SuvelEditor::onSettingsClicked()
{
    // A second click on Settings returns to the sound page recorded in lastSoundPage.
    setPage (currentPage == EditorPage::Settings ? lastSoundPage : (int) EditorPage::Settings);
}

void SuvelEditor::onMetronomeClicked()
{
    bool expected = processor.metronomeEnabled.load();
    // The compare-exchange loop flips the flag without losing a write made between the load and
    // the store. On success, expected holds the old value, so the new state is its negation.
    while (! processor.metronomeEnabled.compare_exchange_weak (expected, ! expected)) {}
    const bool now = ! expected;

    // The metronome button is found by its caption "Click", so renaming it in the layout breaks
    // this sync. The state is set without notification, so no click handler runs again.
    for (auto& widget : pageWidgets)
        if (auto* button = dynamic_cast<juce::TextButton*> (widget.get()))
            if (button->getButtonText() == "Click")
                button->setToggleState (now, juce::dontSendNotification);
}

void SuvelEditor::onTonePromptClicked()
{
    setPage (EditorPage::TonePrompt);
}

void SuvelEditor::onPresetsClicked()
{
    setPage (currentPage == EditorPage::Presets ? lastSoundPage : (int) EditorPage::Presets);
}

void SuvelEditor::onTunerClicked()
{
    toggleTuner();
}

//==============================================================================
void SuvelEditor::onTapTempo()
{
    // The high-resolution counter is in milliseconds, the unit TapTempo's 200 and 3000 ms limits
    // assume.
    registerTap (juce::Time::getMillisecondCounterHiRes());
}

void SuvelEditor::registerTap (double t)
{
    // Taps that yield no tempo (the first one, bounces, or a restart after a pause) leave both
    // parameters untouched.
    if (const auto bpm = tapTempo.tap (t))
    {
        // tempoSource is set before the measured BPM is written.
        processor.setParameterValue (ParameterIndex::tempoSource, 1.0f);
        processor.setParameterValue (ParameterIndex::tempoBpm, *bpm);
    }
}

//==============================================================================
void SuvelEditor::showStatusWarning (const juce::String& title)
{
    showMessageBox (juce::MessageBoxIconType::WarningIcon, title, processor.getStatusMessage());
}

void SuvelEditor::onSaveClicked()
{
    // The suggested file sits in the user's Documents folder, named by fileNameFromPresetName plus
    // ".suvel.json".
    fileChooser = std::make_unique<juce::FileChooser> ("Save Suvel preset", proposedPresetFile (processor.getPresetName()),
                                                       "*.json", true);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [safe = juce::Component::SafePointer<SuvelEditor> (this)] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();
        // An empty File means the dialog was cancelled; a null SafePointer means the editor was
        // deleted meanwhile.
        if (safe == nullptr || file == juce::File())
            return;

        if (safe->processor.savePresetFile (file))
        {
            safe->presetLibraryChanged();
            safe->setPage (EditorPage::Presets);
        }
        else
        {
            // On failure, the warning shows the processor's own status message.
            safe->showStatusWarning ("Suvel preset");
        }
    });
}

void SuvelEditor::onImportClicked()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Import Suvel preset", juce::File(), "*.json", true);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<SuvelEditor> (this)] (const juce::FileChooser& chooser)
    {
        const auto file = chooser.getResult();
        if (safe == nullptr || file == juce::File())
            return;

        if (safe->processor.importPresetFile (file, true))
        {
            safe->presetLibraryChanged();
            // The view, category and search are reset before the Presets page is built, so an
            // earlier search or category does not narrow the list shown after import.
            safe->libraryView = "Artist Presets";
            safe->categoryFilter = "All";
            safe->librarySearchText.clear();
            safe->setPage (EditorPage::Presets);
        }
        else
        {
            safe->showStatusWarning ("Suvel preset");
        }
    });
}

void SuvelEditor::onFavoriteClicked()
{
    const int index = processor.presetIndex.load();
    const auto* list = processor.presetList.getArray();
    // Nothing happens when no valid preset is current.
    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return;

    if (! processor.toggleFavorite (list->getReference (index)["id"].toString()))
        showStatusWarning ("Suvel library");

    // Re-filtering keeps the Presets list consistent with the new favorite state.
    if (currentPage == EditorPage::Presets)
        applyLibraryFilter();
}

//==============================================================================
void SuvelEditor::onAdvancedClicked()
{
    // A second click while the panel is visible only hides it. Otherwise a new panel replaces the
    // old one, which the unique_ptr destroys.
    if (advancedControls != nullptr && advancedControls->isVisible())
    {
        advancedControls->setVisible (false);
        return;
    }

    // currentPage is clamped to 0 to 5, so any page numbered above 5 takes soundPages[5]'s
    // prefixes.
    const auto prefixes = soundPages[(size_t) juce::jlimit (0, 5, currentPage)]->advancedPrefixes();

    advancedControls = std::make_unique<AdvancedControls> (processor, prefixes);
    content.addAndMakeVisible (*advancedControls);
    // Sent after the panel joins content, so it restyles itself with the inherited look and feel.
    advancedControls->sendLookAndFeelChange();
    advancedControls->setBounds (364, 108, 650, 684);
    advancedControls->toFront (true);
}
