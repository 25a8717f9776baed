/*
 * Runs the save and import file dialogs for presets, and turns a preset name into a file name the
 * save dialog can propose. Both public calls go through runDialog, which keeps the chooser in a
 * member while it is open. They then reach onFileChosen, which ignores a cancel and runs the given
 * operation. On success it calls libraryChanged and then the caller's step; on failure it shows
 * the library's status message.
 */
#include "editor/library/PresetFiles.h"

namespace suvel
{

juce::String fileNameFromPresetName (const juce::String& presetName)
{
    // Only what file systems refuse goes: "Lead #2, Bright" keeps its sign and comma.
    static const juce::String refused ("<>:\"/\\|?*");
    juce::String name;
    // Characters below 0x20, the 0x7f to 0x9f range and the refused set are dropped, so "A/B:
    // Mix?" becomes "AB Mix".
    for (auto c : presetName)
        if (c >= 0x20 && ! (c >= 0x7f && c <= 0x9f) && ! refused.containsChar (c))
            name << juce::String::charToString (c);
    return name;
}

juce::File proposedPresetFile (const juce::String& presetName)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (fileNameFromPresetName (presetName) + ".suvel.json");
}

PresetFiles::PresetFiles (const EditorServices& p, PageHost& h, std::function<void()> changed)
    : services (p), host (h), libraryChanged (std::move (changed))
{
}

void PresetFiles::savePreset (std::function<void()> onSaved)
{
    runDialog (std::make_unique<juce::FileChooser> ("Save Suvel preset", proposedPresetFile (services.library.getPresetName()),
                                                    "*.json", true),
               juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                   | juce::FileBrowserComponent::warnAboutOverwriting,
               [this] (const juce::File& file) { return services.sound.savePresetFile (file); }, std::move (onSaved));
}

void PresetFiles::importPreset (std::function<void()> onImported)
{
    // Every import from the editor joins the Artist Presets collection.
    runDialog (std::make_unique<juce::FileChooser> ("Import Suvel preset", juce::File(), "*.json", true),
               juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
               [this] (const juce::File& file) { return services.library.importPresetFile (file, true); }, std::move (onImported));
}

void PresetFiles::runDialog (std::unique_ptr<juce::FileChooser> chooser, int flags,
                             std::function<bool (const juce::File&)> operation, std::function<void()> onDone)
{
    // Replacing the member destroys any earlier chooser. This one must outlive launchAsync, which
    // returns before the user has chosen.
    fileChooser = std::move (chooser);
    fileChooser->launchAsync (flags, [window = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this,
                                      operation = std::move (operation), onDone = std::move (onDone)] (const juce::FileChooser& dialog)
    {
        // The window may have closed while the dialog was open; in that case the result is dropped
        // and neither callback runs.
        if (window != nullptr)
            onFileChosen (dialog.getResult(), operation, onDone);
    });
}

void PresetFiles::onFileChosen (const juce::File& file, const std::function<bool (const juce::File&)>& operation,
                                const std::function<void()>& onDone)
{
    if (file == juce::File())
        return; // cancelled

    if (operation (file))
    {
        // libraryChanged runs first, so onDone already sees the refreshed library, as the import's
        // page switch needs.
        libraryChanged();
        onDone();
    }
    else
    {
        host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Suvel preset", services.library.getStatusMessage());
    }
}

} // namespace suvel
