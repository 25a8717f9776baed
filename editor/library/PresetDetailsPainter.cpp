/*
 * Draws two fixed-position parts of the Presets page: the centred message for a list with no rows,
 * and the details panel of one preset at the page's right. Both draw at absolute page coordinates
 * from their arguments and the palette, so the caller decides when each appears. The details panel
 * reads every field by key straight from the preset object.
 */
#include "editor/library/PresetDetailsPainter.h"

#include "editor/look/SuvelLook.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

void paintEmptyLibrary (juce::Graphics& g, bool artistPresetsView)
{
    g.setColour (Palette::mutedInk);
    g.setFont (serifFont (28.0f));
    g.drawText ("No presets in this view", 300, 438, 800, 44, juce::Justification::centred, true);
    g.setFont (sansFont (19.55f));
    g.drawFittedText (artistPresetsView
                          ? "Use Import Preset to add an Suvel .json preset, or clear your search and filters."
                          : "Try another collection, or clear your search and filters.",
                      340, 495, 720, 60, juce::Justification::centred, 2, 1.0f);
}

void paintPresetDetails (juce::Graphics& g, const juce::var& p, const PageImages& images)
{
    g.setColour (Palette::surface);
    g.fillRoundedRectangle (1176.0f, 114.0f, 401.0f, 698.0f, 12.0f);

    // A preset without "visualVariant" converts to 0 and shows image 1. Only values from -1 to 12
    // pass the check, giving images 0 to 13; any other value draws no artwork.
    const int v = (int) p["visualVariant"];
    if (juce::isPositiveAndBelow (v + 1, 14))
        drawPageImage (g, images, v + 1, { 1188, 125, 375, 170 }, { 260, 160, 1170, 460 });

    g.setColour (Palette::ink);
    g.setFont (serifFont (29.0f));
    g.drawFittedText (p["name"].toString(), 1190, 310, 370, 66, juce::Justification::topLeft, 2, 1.0f);
    g.setFont (sansFont (19.55f));
    g.drawText (p["designer"].toString() + "  |  " + p["bank"].toString(), 1190, 379, 366, 26, juce::Justification::centredLeft, true);

    g.setColour (Palette::mutedInk);
    g.drawFittedText (p["description"].toString() + "\nVoicing: " + p["focus"].toString().replace ("/", " / ") + ".",
                      1190, 418, 361, 81, juce::Justification::topLeft, 4, 1.0f);

    if (const auto* tags = p["tags"].getArray())
    {
        const auto tagFont = sansFont (14.95f);
        g.setFont (tagFont);
        int x = 1190;
        for (const auto& tag : *tags)
        {
            // Each chip is its text's whole-pixel width plus 20, and chips sit 6 apart. The loop
            // stops at the first chip that would end past 1560, so later, shorter tags are dropped
            // too. Example: tags 50 and 40 pixels wide become chips spanning 1190 to 1260 and 1266
            // to 1326.
            const int w = (int) tagFont.getStringWidthFloat (tag.toString()) + 20;
            if (x + w > 1560)
                break;
            g.setColour (Palette::border.withAlpha (0.3f));
            g.fillRoundedRectangle ((float) x, 505.0f, (float) w, 25.0f, 12.0f);
            g.setColour (Palette::mutedInk);
            g.drawText (tag.toString(), x, 505, w, 25, juce::Justification::centred, false);
            x += w + 6;
        }
    }

    g.setColour (Palette::mutedInk);
    g.setFont (sansFont (16.1f));
    g.drawText ("CHARACTER", 1190, 548, 370, 24, juce::Justification::centredLeft, false);

    const char* const keys[] = { "clean", "warmth", "brightness", "body", "ambience" };
    for (int i = 0; i < 5; ++i)
    {
        const int y = 580 + 19 * i;
        const juce::String key (keys[i]);
        const auto value = p["character"][juce::Identifier (key)];
        // A missing value reads as 0. The bar maps a 0 to 100 percent scale onto the 178-pixel
        // track, so 50 draws 89 pixels.
        const double c = value.isVoid() ? 0.0 : (double) value;

        g.setColour (Palette::mutedInk);
        // The first letter of the key is capitalised for the label, so "warmth" shows as "Warmth".
        g.drawText (key.substring (0, 1).toUpperCase() + key.substring (1), 1190, y, 110, 20, juce::Justification::centredLeft, false);
        g.setColour (Palette::border.withAlpha (0.45f));
        g.fillRoundedRectangle (1310.0f, (float) y + 7.0f, 178.0f, 5.0f, 2.0f);
        g.setColour (Palette::accent);
        g.fillRoundedRectangle (1310.0f, (float) y + 7.0f, (float) (c * 178.0 * 0.01), 5.0f, 2.0f);
        g.setColour (Palette::mutedInk);
        g.drawText (value.toString() + "%", 1495, y, 63, 20, juce::Justification::centredRight, false);
    }

    g.setColour (Palette::border.withAlpha (0.5f));
    // These two rules frame the tag and character block: one sits above the chips at 505, the
    // other below the last bar row, which starts at 656.
    g.drawHorizontalLine (539, 1190.0f, 1558.0f);
    g.drawHorizontalLine (679, 1190.0f, 1558.0f);

    g.setColour (Palette::mutedInk);
    g.drawText ("ADDITIONAL INFO", 1190, 687, 366, 22, juce::Justification::centredLeft, false);
    g.drawText ("Type: " + p["category"].toString() + "    |    " + p["source"].toString(), 1190, 715, 368, 22,
                juce::Justification::centredLeft, true);
    g.setFont (sansFont (13.8f));
    g.drawText ("Pickup: " + p["pickup"].toString(), 1190, 737, 368, 18, juce::Justification::centredLeft, true);
}

} // namespace suvel
