#pragma once

#include "editor/EditorServices.h"
#include "editor/pages/PageHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace suvel
{

/** The save and import dialogs of preset files. Each runs the processor's operation on the chosen
    file; a success tells whoever keeps an index of the library, then the caller's next step, and a
    failure shows the library's reason in a "Suvel preset" box. A dialog that completes after the
    window closed does nothing. */
class PresetFiles
{
public:
    /** libraryChanged runs after every successful save or import. */
    PresetFiles (const EditorServices&, PageHost&, std::function<void()> libraryChanged);

    /** Asks where to save the current preset (its name with ".suvel.json" in the documents folder is
        proposed) and saves it there; then onSaved. */
    void savePreset (std::function<void()> onSaved);

    /** Asks for a preset file and imports it into the Artist Presets collection; then onImported. */
    void importPreset (std::function<void()> onImported);

private:
    /** Shows the dialog; a chosen file goes to the operation, whose success is told as above. */
    void runDialog (std::unique_ptr<juce::FileChooser>, int flags, std::function<bool (const juce::File&)> operation,
                    std::function<void()> onDone);
    void onFileChosen (const juce::File&, const std::function<bool (const juce::File&)>& operation,
                       const std::function<void()>& onDone);

    EditorServices services;
    PageHost& host;
    std::function<void()> libraryChanged;
    std::unique_ptr<juce::FileChooser> fileChooser; // the last dialog, kept alive until the next one

    JUCE_DECLARE_NON_COPYABLE (PresetFiles)
};

/** A preset name without the characters file systems refuse (< > : " / \ | ? * and control
    characters); everything else is kept. */
juce::String fileNameFromPresetName (const juce::String& presetName);

/** The file the save dialog proposes: the preset's name with ".suvel.json" in the documents folder,
    so a name such as "A/B" stays one file. */
juce::File proposedPresetFile (const juce::String& presetName);

} // namespace suvel
