#pragma once

#include "editor/EditorServices.h"
#include "editor/widgets/SuvelControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace suvel
{

/** A floating card that lists, in a scrolling three-column grid, a full-size control for every
    host parameter whose id starts with one of the given prefixes, in registry order. */
class AdvancedControls : public juce::Component
{
public:
    AdvancedControls (const EditorServices&, const juce::StringArray& idPrefixes);

    void paint (juce::Graphics&) override;
    void resized() override;

    const std::vector<std::unique_ptr<SuvelControl>>& getControls() const noexcept { return controls; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getGrid() noexcept { return content; }

private:
    void onAdvancedCloseClicked();

    juce::Label title;
    juce::TextButton closeButton;
    juce::Component content;
    juce::Viewport viewport;
    std::vector<std::unique_ptr<SuvelControl>> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedControls)
};

} // namespace suvel
