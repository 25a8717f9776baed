#pragma once

#include "editor/EditorServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace suvel
{

/** The Settings page's MIDI section: the channel listened to, the list program changes load
    from, "Save mappings with this project", the status line, and every mapping with a "Forget"
    per row and "Forget all". Shows the set as it was when made: the page makes it again after
    every change. */
class MidiSettingsPanel : public juce::Component
{
public:
    MidiSettingsPanel (const EditorServices&, std::function<void()> onClose);
    ~MidiSettingsPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox& getChannelBox() noexcept { return channelBox; }
    juce::ComboBox& getProgramListBox() noexcept { return programListBox; }
    juce::ToggleButton& getProjectSwitch() noexcept { return projectSwitch; }
    juce::TextButton& getForgetAllButton() noexcept { return forgetAllButton; }
    /** The "Forget" buttons, one per mapping in the set's order. */
    int getNumRows() const noexcept { return (int) rows.size(); }
    juce::TextButton& getForgetButton (int row);
    juce::Label& getRowLabel (int row);

private:
    struct Row;

    EditorServices services;
    std::function<void()> onClose;

    juce::Label title, channelCaption, programCaption, projectCaption, mappingsCaption, status, hint;
    juce::ComboBox channelBox, programListBox;
    juce::ToggleButton projectSwitch;
    juce::TextButton forgetAllButton { "Forget all" }, closeButton { "Close" };
    juce::Viewport rowView;
    juce::Component rowHolder;
    std::vector<std::unique_ptr<Row>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSettingsPanel)
};

} // namespace suvel
