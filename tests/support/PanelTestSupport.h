#pragma once

#include "editor/look/PanelPalette.h"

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

/** A stand-in for the editor's look in snapshots: the framework's drawing in the panel colours, so
    that texts drawn by the widgets show on the cream surfaces. */
struct PaperLook : public juce::LookAndFeel_V4
{
    PaperLook()
    {
        using namespace suvel::PanelPalette;
        setColour (juce::Label::textColourId, ink);
        setColour (juce::ComboBox::backgroundColourId, surface);
        setColour (juce::ComboBox::textColourId, ink);
        setColour (juce::ComboBox::outlineColourId, border);
        setColour (juce::ComboBox::arrowColourId, ink);
        setColour (juce::TextButton::buttonColourId, juce::Colour (0xffeee5d8));
        setColour (juce::TextButton::textColourOffId, ink);
        setColour (juce::ToggleButton::textColourId, ink);
        setColour (juce::ToggleButton::tickColourId, accent);
        setColour (juce::ToggleButton::tickDisabledColourId, border);
    }
};

/** Writes an image as PNG into the folder named by the environment variable SUVEL_PANEL_SNAPSHOTS
    when that is set, for a look by eye. */
inline void saveSnapshot (const juce::Image& image, const juce::String& fileName)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("SUVEL_PANEL_SNAPSHOTS", {});

    if (folder.isNotEmpty())
    {
        const auto file = juce::File (folder).getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

/** Renders a panel as it would appear, and saves the snapshot. */
inline juce::Image renderPanel (juce::Component& panel, const juce::String& fileName)
{
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);
    saveSnapshot (image, fileName);
    return image;
}

} // namespace suvel::test
