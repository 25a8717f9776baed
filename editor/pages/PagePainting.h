#pragma once

#include "core/Resources.h"

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace suvel
{

/** Draws the source area of one artwork slot into a destination area of the canvas; an empty slot
    (not copied yet, or never loaded) draws nothing. */
void drawPageImage (juce::Graphics&, const PageImages&, int slot, juce::Rectangle<int> destination,
                    juce::Rectangle<int> source);

/** Fills an area with a gradient from the top colour at y1 to the bottom colour at y2. */
void fillVerticalGradient (juce::Graphics&, juce::Colour top, float y1, juce::Colour bottom, float y2,
                           juce::Rectangle<float> area);

/** Fills an area with a gradient from the left colour at x1 to the right colour at x2. */
void fillHorizontalGradient (juce::Graphics&, juce::Colour left, float x1, juce::Colour right, float x2, float y,
                             juce::Rectangle<float> area);

/** A card behind widgets: a rounded rectangle filled from the surface at its top (its top-left
    corner when diagonal) to the given colour at its bottom (bottom-right), outlined in the border
    colour. */
void paintCard (juce::Graphics&, juce::Rectangle<float> card, juce::Colour to, bool diagonal, float corner,
                float outlineAlpha);

/** The control deck under the artwork of a sound page: the fade below the artwork, then the deck
    from its top down to the footer. */
void paintControlDeck (juce::Graphics&, float top);

/** The vertical dividers between the deck's groups, in the border colour (which stays set). */
void paintDeckDividers (juce::Graphics&, std::initializer_list<int> xs, float from, float to);

} // namespace suvel
