#pragma once

#include <juce_graphics/juce_graphics.h>

namespace suvel
{

/** The colours and fonts the panels and the library rows draw with. They hold the same values as the editor's
    palette and fonts; once those exist, this namespace becomes an alias of them. */
namespace PanelPalette
{
    inline const juce::Colour ink { 0xff211b16 };
    inline const juce::Colour mutedInk { 0xff5d554c };
    inline const juce::Colour background { 0xfff3ede3 };
    inline const juce::Colour accent { 0xff8f431f };
    inline const juce::Colour border { 0xffc4b7a7 };
    inline const juce::Colour surface { 0xfffbf6ee };

    /** The interface face; size is the nominal size, the height 1.15 times it. */
    inline juce::Font uiFont (float size) { return juce::Font ("Segoe UI", size * 1.15f, juce::Font::plain); }

    /** The serif face of headings. */
    inline juce::Font displayFont (float height) { return juce::Font ("Georgia", height, juce::Font::plain); }
} // namespace PanelPalette

/** The card behind an overlay panel: the surface filled as a rounded rectangle, and an accent
    outline inset by one unit (never below zero size); leaves the accent as the current colour. */
inline void paintPanelCard (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize, float lineThickness)
{
    g.setColour (PanelPalette::surface);
    g.fillRoundedRectangle (bounds, cornerSize);

    const juce::Rectangle<float> outline (bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                          juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                                          juce::jmax (0.0f, bounds.getHeight() - 2.0f));
    g.setColour (PanelPalette::accent);
    g.drawRoundedRectangle (outline, cornerSize, lineThickness);
}

} // namespace suvel
