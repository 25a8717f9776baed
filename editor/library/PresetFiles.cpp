#include "editor/library/PresetFiles.h"

namespace suvel
{

juce::String fileNameFromPresetName (const juce::String& presetName)
{
    // Only what file systems refuse goes: "Lead #2, Bright" keeps its sign and comma.
    static const juce::String refused ("<>:\"/\\|?*");
    juce::String name;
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

PresetFiles::PresetFiles (SuvelProcessor& p, PageHost& h, std::function<void()> changed)
    : processor (p), host (h), libraryChanged (std::move (changed))
{
}

void PresetFiles::savePreset (std::function<void()> onSaved)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Save Suvel preset", proposedPresetFile (processor.getPresetName()),
                                                       "*.json", true);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [window = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this,
                               onSaved = std::move (onSaved)] (const juce::FileChooser& chooser)
    {
        if (window != nullptr)
            onSaveFileChosen (chooser.getResult(), onSaved);
    });
}

void PresetFiles::importPreset (std::function<void()> onImported)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Import Suvel preset", juce::File(), "*.json", true);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [window = juce::Component::SafePointer<juce::Component> (&host.getWindow()), this,
                               onImported = std::move (onImported)] (const juce::FileChooser& chooser)
    {
        if (window != nullptr)
            onImportFileChosen (chooser.getResult(), onImported);
    });
}

void PresetFiles::onSaveFileChosen (const juce::File& file, const std::function<void()>& onSaved)
{
    if (file == juce::File())
        return; // cancelled

    if (processor.savePresetFile (file))
    {
        libraryChanged();
        onSaved();
    }
    else
    {
        host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Suvel preset", processor.getStatusMessage());
    }
}

void PresetFiles::onImportFileChosen (const juce::File& file, const std::function<void()>& onImported)
{
    if (file == juce::File())
        return; // cancelled

    // Every import from the editor joins the Artist Presets collection.
    if (processor.importPresetFile (file, true))
    {
        libraryChanged();
        onImported();
    }
    else
    {
        host.showMessageBox (juce::MessageBoxIconType::WarningIcon, "Suvel preset", processor.getStatusMessage());
    }
}

} // namespace suvel
