#pragma once

#include "editor/look/SuvelLook.h"

#include <juce_graphics/juce_graphics.h>

namespace suvel
{

/** The colours and fonts the panels and the library rows draw with: the editor's own. */
namespace PanelPalette
{
    using namespace Palette;
    using suvel::uiFont;
    using suvel::displayFont;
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
