/*
 * Drawing helpers shared by the pages, all in canvas units: artwork from an image slot, linear
 * gradient fills, outlined cards, and the control deck with its divider lines.
 */
#include "editor/pages/PagePainting.h"

#include "editor/look/SuvelLook.h"

namespace suvel
{

void drawPageImage (juce::Graphics& g, const PageImages& images, int slot, juce::Rectangle<int> d, juce::Rectangle<int> s)
{
    const auto& image = images[(size_t) slot];
    // An invalid image draws nothing, and the page paints the rest as usual.
    if (! image.isValid())
        return;
    // Source rectangle s is scaled into destination d, so artwork can be cropped and resized in
    // one call.
    g.drawImage (image, d.getX(), d.getY(), d.getWidth(), d.getHeight(), s.getX(), s.getY(), s.getWidth(), s.getHeight());
}

void fillVerticalGradient (juce::Graphics& g, juce::Colour top, float y1, juce::Colour bottom, float y2,
                           juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, y1, bottom, 0.0f, y2, false));
    g.fillRect (area);
}

void fillHorizontalGradient (juce::Graphics& g, juce::Colour left, float x1, juce::Colour right, float x2, float y,
                             juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (left, x1, y, right, x2, y, false));
    g.fillRect (area);
}

void paintCard (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour to, bool diagonal, float corner, float outlineAlpha)
{
    // With diagonal set, the gradient runs from the top-left to the bottom-right corner. Otherwise
    // both points share x 0, which gives a straight top-to-bottom gradient.
    g.setGradientFill (juce::ColourGradient (Palette::surface, diagonal ? r.getX() : 0.0f, r.getY(),
                                             to, diagonal ? r.getRight() : 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (Palette::border.withAlpha (outlineAlpha));
    g.drawRoundedRectangle (r, corner, 1.0f);
}

void paintControlDeck (juce::Graphics& g, float top)
{
    fillVerticalGradient (g, Palette::background.withAlpha (0.0f), 548.0f, Palette::background, 606.0f, { 0.0f, 548.0f, 1600.0f, 66.0f });
    // The gradient stays fixed at y 605-815 whatever the top, so a deck starting above 605 shows
    // the start colour there. The fill always ends at 824.
    fillVerticalGradient (g, Palette::background, 605.0f, juce::Colour (0xfff7f2ea), 815.0f, { 0.0f, top, 1600.0f, 824.0f - top });
}

void paintDeckDividers (juce::Graphics& g, std::initializer_list<int> xs, float from, float to)
{
    g.setColour (Palette::border.withAlpha (0.45f));
    for (int x : xs)
        g.drawVerticalLine (x, from, to);
}

} // namespace suvel
