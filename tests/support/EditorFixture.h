#pragma once

#include "OpenEditor.h"
#include "TestSupport.h"

#include "editor/SuvelEditor.h"

#include <utility>
#include <vector>

namespace suvel::test
{

/** An editor over a processor on a temporary library, with look-ups of the current page's widgets
    as a person finds them: by their text. */
struct EditorFixture : public ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = suvel::test::openEditor (*processor);

    /** Makes the processor and its editor again, listing these presets in place of the factory ones. */
    void listOwnPresets (const juce::var& presets)
    {
        editor.reset();
        processor = makeProcessor (library.getFile(), presets);
        editor = suvel::test::openEditor (*processor);
    }

    /** The parameter controls of the current page, in creation order, as (id, bounds). */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> controls() const
    {
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> found;
        for (const auto& widget : editor->getPageWidgets())
            if (auto* control = dynamic_cast<SuvelControl*> (widget.get()))
                found.emplace_back (control->getEntry().id, control->getBounds());
        return found;
    }

    juce::TextButton* button (const juce::String& text) const
    {
        return firstButton ([&text] (const juce::TextButton& b) { return b.getButtonText() == text; });
    }

    /** A button by the name a screen reader gives, where several show the same text or an icon. */
    juce::TextButton* buttonNamed (const juce::String& name) const
    {
        return firstButton ([&name] (const juce::TextButton& b) { return b.getName() == name; });
    }

    template <typename Predicate>
    juce::TextButton* firstButton (Predicate matches) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* b = dynamic_cast<juce::TextButton*> (widget.get()))
                if (matches (*b))
                    return b;
        return nullptr;
    }

    juce::Label* caption (const juce::String& text) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* label = dynamic_cast<juce::Label*> (widget.get()))
                if (label->getText() == text)
                    return label;
        return nullptr;
    }

    // The library pages' shared widgets and the Tone Prompt's own.
    juce::TextEditor& searchBox() const { return editor->getLibraryPanel().getSearchBox(); }
    juce::TextButton& loadButton() const { return editor->getLibraryPanel().getLoadButton(); }
    juce::TextButton& findButton() const { return editor->getTonePromptPage().getFindButton(); }
    juce::String statusText() const { return editor->getLibraryPanel().getStatusText(); }
    int listedRows() const { return editor->getLibraryPanel().getNumRows(); }

    /** The folder that SUVEL_SNAPSHOT_DIR names, where pictures land for a person to look at; empty
        when it is not set. */
    static juce::String snapshotFolder() { return juce::SystemStats::getEnvironmentVariable ("SUVEL_SNAPSHOT_DIR", {}); }

    static void writeSnapshot (const juce::Image& image, const juce::String& folder, const juce::String& name)
    {
        const auto file = juce::File (folder).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    static void runMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
};

} // namespace suvel::test
