/*
 * Paints one row of the preset list in row-local coordinates, plus the selection band and bottom
 * rule that other library rows share. The row fills fixed columns from left to right: heart, name,
 * category, tag chips and designer. The menu mark is placed from the right edge, so it is the only
 * part that follows the row's width.
 */
#include "editor/library/PresetRowPainter.h"

#include "editor/library/PresetBrowserModel.h"
#include "editor/look/PanelPalette.h"

namespace suvel
{

namespace
{
    const juce::String filledHeart (juce::CharPointer_UTF8 ("\xe2\x99\xa5"));
    const juce::String emptyHeart (juce::CharPointer_UTF8 ("\xe2\x99\xa1"));
} // namespace

void paintLibraryRowSelection (juce::Graphics& g, int width, int height)
{
    g.setColour (menuHighlight);
    // The band is inset 4 pixels at each side and 2 at top and bottom, keeping it clear of the
    // row's edges and its rule.
    g.fillRoundedRectangle (4.0f, 2.0f, (float) (width - 8), (float) (height - 4), 8.0f);
}

void paintLibraryRowRule (juce::Graphics& g, int width, int height)
{
    g.setColour (PanelPalette::border.withAlpha (0.25f));
    g.drawHorizontalLine (height - 1, 15.0f, (float) (width - 15));
}

void paintPresetRow (juce::Graphics& g, const juce::var& preset, bool favorite, bool selected, int width, int height)
{
    if (selected)
        paintLibraryRowSelection (g, width, height);

    g.setColour (PanelPalette::ink);
    g.setFont (PanelPalette::uiFont (15.0f));
    // Only the name is ellipsised, at 258 pixels; category and designer are simply cut off.
    g.drawText (preset.getProperty ("name", {}).toString(), 58, 2, 258, 32, juce::Justification::centredLeft, true);

    g.setColour (PanelPalette::mutedInk);
    g.setFont (PanelPalette::uiFont (14.0f));
    g.drawText (preset.getProperty ("category", {}).toString(), 328, 2, 100, 32, juce::Justification::centredLeft, false);
    g.drawText (presetDesigner (preset), 754, 2, 96, 32, juce::Justification::centredLeft, false);

    g.setColour (favorite ? PanelPalette::accent : PanelPalette::mutedInk);
    g.setFont (PanelPalette::uiFont (21.0f));
    // The heart and the menu mark sit inside the 48-pixel columns that describeRowClick tests, so
    // a click acts on what is drawn under it.
    g.drawText (favorite ? filledHeart : emptyHeart, 17, 1, 25, 32, juce::Justification::centred, false);
    g.drawText ("...", width - 40, 1, 30, 30, juce::Justification::centred, false);

    const auto tagFont = PanelPalette::uiFont (12.0f);
    g.setFont (tagFont);
    // Chips are measured in the same font they are drawn in, so each chip fits its text.
    for (const auto& chip : layoutTagChips (preset.getProperty ("tags", {}),
                                            [&tagFont] (const juce::String& text) { return tagFont.getStringWidthFloat (text); }))
    {
        g.setColour (PanelPalette::border.withAlpha (0.25f));
        g.fillRoundedRectangle ((float) chip.x, 6.0f, (float) chip.width, 23.0f, 11.0f);
        g.setColour (PanelPalette::mutedInk);
        g.drawText (chip.text, chip.x, 6, chip.width, 23, juce::Justification::centred, false);
    }

    paintLibraryRowRule (g, width, height);
}

} // namespace suvel
