/*
 * Lets editor tests assert that every colour a component tree resolves comes from the program's
 * own set. isProgramColour compares a colour's opaque ARGB value against the palette, the menu
 * highlight, white, black and a few literal widget colours. colourIds pairs each framework colour
 * id with a readable label for failure messages. expectProgramColours looks up every listed id on
 * a component and then walks its children depth-first, so a single call on the editor covers its
 * whole subtree.
 */
#pragma once

#include "editor/look/SuvelLook.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace suvel::test
{

/** The colours the editor may draw widgets in: the palette, the menu highlight, white and black,
    and the few literal colours its widgets are given (pedal names, the tuner's slider). Any alpha. */
inline bool isProgramColour (juce::Colour colour)
{
    // Built once on first use; it holds only opaque values, which is why the lookup below forces
    // alpha to 0xff before searching.
    static const std::set<juce::uint32> allowed {
        Palette::ink.getARGB(), Palette::mutedInk.getARGB(), Palette::background.getARGB(), Palette::accent.getARGB(),
        Palette::border.getARGB(), Palette::surface.getARGB(), menuHighlight.getARGB(),
        0xffffffff, 0xff000000,
        0xffe9bf83,                         // the names on the dark pedal plates
        0xff29231e, 0xff9b4824, 0xffb78365, // the tuner's reference slider
    };
    // A fully transparent colour passes whatever its RGB, since it draws nothing. Otherwise alpha
    // is ignored: 0x80ffffff becomes 0xffffffff and passes as half-transparent white.
    return colour.getAlpha() == 0 || allowed.count (colour.withAlpha ((juce::uint8) 0xff).getARGB()) > 0;
}

/** Every colour id of the framework's widgets, menus, dialogs, tooltips and value bubbles. */
inline const std::pair<int, const char*> colourIds[] = {
    { juce::TextButton::buttonColourId, "TextButton::button" }, { juce::TextButton::buttonOnColourId, "TextButton::buttonOn" },
    { juce::TextButton::textColourOffId, "TextButton::textOff" }, { juce::TextButton::textColourOnId, "TextButton::textOn" },
    { juce::ToggleButton::textColourId, "ToggleButton::text" }, { juce::ToggleButton::tickColourId, "ToggleButton::tick" },
    { juce::ToggleButton::tickDisabledColourId, "ToggleButton::tickDisabled" },
    { juce::TextEditor::backgroundColourId, "TextEditor::background" }, { juce::TextEditor::textColourId, "TextEditor::text" },
    { juce::TextEditor::highlightColourId, "TextEditor::highlight" }, { juce::TextEditor::highlightedTextColourId, "TextEditor::highlightedText" },
    { juce::TextEditor::outlineColourId, "TextEditor::outline" }, { juce::TextEditor::focusedOutlineColourId, "TextEditor::focusedOutline" },
    { juce::TextEditor::shadowColourId, "TextEditor::shadow" }, { juce::CaretComponent::caretColourId, "Caret" },
    { juce::Label::backgroundColourId, "Label::background" }, { juce::Label::textColourId, "Label::text" },
    { juce::Label::outlineColourId, "Label::outline" }, { juce::Label::backgroundWhenEditingColourId, "Label::backgroundWhenEditing" },
    { juce::Label::textWhenEditingColourId, "Label::textWhenEditing" }, { juce::Label::outlineWhenEditingColourId, "Label::outlineWhenEditing" },
    { juce::ScrollBar::backgroundColourId, "ScrollBar::background" }, { juce::ScrollBar::thumbColourId, "ScrollBar::thumb" },
    { juce::ScrollBar::trackColourId, "ScrollBar::track" },
    { juce::PopupMenu::backgroundColourId, "PopupMenu::background" }, { juce::PopupMenu::textColourId, "PopupMenu::text" },
    { juce::PopupMenu::headerTextColourId, "PopupMenu::headerText" }, { juce::PopupMenu::highlightedTextColourId, "PopupMenu::highlightedText" },
    { juce::PopupMenu::highlightedBackgroundColourId, "PopupMenu::highlightedBackground" },
    { juce::ComboBox::buttonColourId, "ComboBox::button" }, { juce::ComboBox::outlineColourId, "ComboBox::outline" },
    { juce::ComboBox::textColourId, "ComboBox::text" }, { juce::ComboBox::backgroundColourId, "ComboBox::background" },
    { juce::ComboBox::arrowColourId, "ComboBox::arrow" }, { juce::ComboBox::focusedOutlineColourId, "ComboBox::focusedOutline" },
    { juce::ListBox::backgroundColourId, "ListBox::background" }, { juce::ListBox::outlineColourId, "ListBox::outline" },
    { juce::ListBox::textColourId, "ListBox::text" },
    { juce::Slider::backgroundColourId, "Slider::background" }, { juce::Slider::thumbColourId, "Slider::thumb" },
    { juce::Slider::trackColourId, "Slider::track" }, { juce::Slider::rotarySliderFillColourId, "Slider::rotaryFill" },
    { juce::Slider::rotarySliderOutlineColourId, "Slider::rotaryOutline" }, { juce::Slider::textBoxTextColourId, "Slider::textBoxText" },
    { juce::Slider::textBoxBackgroundColourId, "Slider::textBoxBackground" }, { juce::Slider::textBoxHighlightColourId, "Slider::textBoxHighlight" },
    { juce::Slider::textBoxOutlineColourId, "Slider::textBoxOutline" },
    { juce::ResizableWindow::backgroundColourId, "ResizableWindow::background" },
    { juce::AlertWindow::backgroundColourId, "AlertWindow::background" }, { juce::AlertWindow::textColourId, "AlertWindow::text" },
    { juce::AlertWindow::outlineColourId, "AlertWindow::outline" },
    { juce::TooltipWindow::backgroundColourId, "Tooltip::background" }, { juce::TooltipWindow::textColourId, "Tooltip::text" },
    { juce::TooltipWindow::outlineColourId, "Tooltip::outline" },
    { juce::BubbleComponent::backgroundColourId, "Bubble::background" }, { juce::BubbleComponent::outlineColourId, "Bubble::outline" },
};

/** Every colour id, as the component and each of its children would find it. */
inline void expectProgramColours (juce::Component& component, const juce::String& where)
{
    // findColour with its default arguments returns the colour set on this component or, failing
    // that, the one its look and feel supplies. gtest evaluates the streamed message only when the
    // check fails, so the second lookup costs nothing on success.
    for (const auto& [id, name] : colourIds)
        EXPECT_TRUE (isProgramColour (component.findColour (id)))
            << where << " > " << component.getName() << " (" << typeid (component).name() << ") " << name
            << " is " << component.findColour (id).toDisplayString (true);

    // The where label is passed down unchanged, so each message shows the caller's label followed
    // by the failing component's own name and type.
    for (auto* child : component.getChildren())
        expectProgramColours (*child, where);
}

} // namespace suvel::test
