#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace suvel::test
{

/** The direct children of a panel of one widget type, in the order they were added. */
template <typename Widget>
std::vector<Widget*> childrenOfType (juce::Component& parent)
{
    std::vector<Widget*> found;
    for (auto* child : parent.getChildren())
        if (auto* widget = dynamic_cast<Widget*> (child))
            found.push_back (widget);
    return found;
}

/** The direct child of one widget type with a component name, or nullptr. */
template <typename Widget>
Widget* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* widget : childrenOfType<Widget> (parent))
        if (widget->getName() == name)
            return widget;
    return nullptr;
}

/** The direct child button showing a text, or nullptr. */
inline juce::Button* buttonWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* button : childrenOfType<juce::Button> (parent))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

/** Renders a panel as it would appear; writes it as PNG into the folder named by the environment
    variable SUVEL_PANEL_SNAPSHOTS when that is set, for a look by eye. */
inline juce::Image renderPanel (juce::Component& panel, const juce::String& fileName)
{
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);
    const auto folder = juce::SystemStats::getEnvironmentVariable ("SUVEL_PANEL_SNAPSHOTS", {});

    if (folder.isNotEmpty())
    {
        const auto file = juce::File (folder).getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    return image;
}

} // namespace suvel::test
