// Everything behind the widgets: page artwork, cards, rules, pedal lamps, header and footer bands,
// the word mark, the level meters and the Presets page's details panel.

#include "editor/SuvelEditor.h"

#include <cmath>

using namespace suvel;

namespace
{

// Fills area with a vertical gradient between heights y1 and y2; outside that band the end colours
// hold. The rest of the file paints everything behind the widgets on the 1600 by 900 canvas. paint
// sets the canvas transform, draws the page artwork, then page-specific decor, the control deck,
// the header and footer bands, level meters, and the Presets page's empty message or details
// panel, in that order. Artwork comes from pageImages slots through drawPageImage, which skips
// slots without a valid image.
void fillVerticalGradient (juce::Graphics& g, juce::Colour top, float y1, juce::Colour bottom, float y2,
                           juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (top, 0.0f, y1, bottom, 0.0f, y2, false));
    g.fillRect (area);
}

// The horizontal counterpart: the gradient runs from x1 to x2 along height y.
void fillHorizontalGradient (juce::Graphics& g, juce::Colour left, float x1, juce::Colour right, float x2, float y,
                             juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (left, x1, y, right, x2, y, false));
    g.fillRect (area);
}

// A diagonal card shades from its top-left to its bottom-right corner; otherwise from top to
// bottom. Both go from Palette::surface to `to`, with a 1 px outline.
void card (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour to, bool diagonal, float corner, float outlineAlpha)
{
    g.setGradientFill (juce::ColourGradient (Palette::surface, diagonal ? r.getX() : 0.0f, r.getY(),
                                             to, diagonal ? r.getRight() : 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
    g.setColour (Palette::border.withAlpha (outlineAlpha));
    g.drawRoundedRectangle (r, corner, 1.0f);
}
} // namespace

// d is in canvas coordinates and s in image pixels, so the source crop is scaled to fit d.
void SuvelEditor::drawPageImage (juce::Graphics& g, int slot, juce::Rectangle<int> d, juce::Rectangle<int> s)
{
    const auto& image = pageImages[(size_t) slot];
    if (! image.isValid())
        return;
    g.drawImage (image, d.getX(), d.getY(), d.getWidth(), d.getHeight(), s.getX(), s.getY(), s.getWidth(), s.getHeight());
}

void SuvelEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    // After this transform, every coordinate in the painters is on the 1600 by 900 canvas.
    g.addTransform (EditorCanvas::transformFor (getWidth(), getHeight()));

    paintArtwork (g);

    switch (currentPage)
    {
        case EditorPage::Modulation: paintModulationDecor (g); break;
        case EditorPage::Presets:
        case EditorPage::TonePrompt: paintLibraryDecor (g); break;
        case EditorPage::Cab:        paintCabCards (g); break;
        case EditorPage::Effects:    paintPedalLamps (g); break;
        case EditorPage::Settings:   paintSettingsCards (g); break;
        default: break;
    }

    // This relies on EditorPage order: every page numbered up to Output gets the control deck
    // except Modulation.
    if (currentPage <= EditorPage::Output && currentPage != EditorPage::Modulation)
        paintControlDeck (g);

    // The header and footer bands are painted after the page art and deck, so they cover anything
    // that spills over.
    paintHeaderAndFooter (g);

    if (currentPage == EditorPage::Input || currentPage == EditorPage::Output)
        paintLevelMeters (g);

    if (currentPage == EditorPage::Presets)
    {
        if (visibleRows.empty())
            paintEmptyLibrary (g);
        // The details panel needs a valid selection; the other painters index visibleRows only
        // behind this check.
        if (juce::isPositiveAndBelow (selectedRow, (int) visibleRows.size()))
            paintPresetDetails (g);
    }
}

void SuvelEditor::paintArtwork (juce::Graphics& g)
{
    switch (currentPage)
    {
        // A 1672 by 490 source crop scales to 1600 by 469, keeping its proportions.
        case EditorPage::Input: drawPageImage (g, 0, { 0, 92, 1600, 469 }, { 0, 98, 1672, 490 }); break;
        case EditorPage::Cab:   drawPageImage (g, 4, { 0, 92, 1600, 469 }, { 0, 98, 1672, 490 }); break;
        case EditorPage::Amp:
            // The Amp art follows processor.visualVariant, clamped to 0 to 2, so slots 1 to 3 are
            // used.
            drawPageImage (g, 1 + juce::jlimit (0, 2, processor.visualVariant.load()), { 0, 92, 1600, 504 }, { 0, 106, 1672, 527 });
            break;
        case EditorPage::Output:  drawPageImage (g, 11, { 0, 92, 1600, 480 }, { 0, 30, 2164, 650 }); break;
        case EditorPage::Effects: drawPageImage (g, 12, { 0, 92, 1600, 522 }, { 0, 0, 2197, 716 }); break;
        case EditorPage::Modulation:
        case EditorPage::Settings:
            // Slot 6 is stretched whole over the page; Settings then dims it with 60 percent
            // background.
            if (pageImages[6].isValid())
                g.drawImage (pageImages[6], 0, 92, 1600, 732, 0, 0, pageImages[6].getWidth(), pageImages[6].getHeight());
            if (currentPage == EditorPage::Settings)
            {
                g.setColour (Palette::background.withAlpha (0.6f));
                g.fillRect (0, 92, 1600, 732);
            }
            break;
        default:
            // Pages without their own art, the library pages, show a crop of slot 0.
            drawPageImage (g, 0, { 660, 92, 516, 550 }, { 0, 100, 355, 380 });
            break;
    }
}

void SuvelEditor::paintModulationDecor (juce::Graphics& g)
{
    fillVerticalGradient (g, Palette::background.withAlpha (0.0f), 704.0f, Palette::background, 824.0f, { 0.0f, 704.0f, 1600.0f, 120.0f });

    const auto rule = juce::Colour (0xff7a6a53).withAlpha (0.38f);
    g.setColour (rule);
    const juce::Rectangle<int> rules[] = { { 44, 211, 42, 1 }, { 240, 211, 46, 1 }, { 45, 530, 38, 1 }, { 286, 530, 65, 1 },
                                           { 1289, 207, 38, 1 }, { 1545, 207, 30, 1 }, { 1286, 407, 283, 1 },
                                           { 1300, 634, 52, 1 }, { 1524, 634, 47, 1 } };
    for (const auto& r : rules)
        g.fillRect (r);
    g.drawVerticalLine (180, 594.0f, 702.0f);
    g.drawVerticalLine (1425, 465.0f, 557.0f);

    // Dots every 2 degrees on a radius of 224 around (800, 478). 0 degrees is at the top, because
    // x uses sin and y subtracts cos. The ranges 33 to 144 and 213 to 324 are skipped, leaving
    // arcs at the top and bottom: 90 degrees, at (1024, 478), is not drawn.
    for (int degrees = 0; degrees <= 358; degrees += 2)
    {
        if ((degrees >= 33 && degrees <= 144) || (degrees >= 213 && degrees <= 324))
            continue;
        const float a = juce::degreesToRadians ((float) degrees);
        g.fillEllipse (800.0f + 224.0f * std::sin (a), 478.0f - 224.0f * std::cos (a), 1.5f, 1.5f);
    }
    g.drawVerticalLine (800, 218.0f, 324.0f);
    g.drawVerticalLine (800, 673.0f, 755.0f);

    // Each marker is a 16 px surface ring around an 8 px ink dot on the vertical line at x 800.
    for (float y : { 234.0f, 272.0f, 677.0f, 714.0f })
    {
        g.setColour (Palette::surface.withAlpha (0.85f));
        g.fillEllipse (792.0f, y - 8.0f, 16.0f, 16.0f);
        g.setColour (Palette::ink.withAlpha (0.8f));
        g.fillEllipse (796.0f, y - 4.0f, 8.0f, 8.0f);
    }
}

void SuvelEditor::paintLibraryDecor (juce::Graphics& g)
{
    fillVerticalGradient (g, Palette::background.withAlpha (0.18f), 92.0f, Palette::background, 320.0f, { 224.0f, 92.0f, 1376.0f, 716.0f });
    fillHorizontalGradient (g, Palette::background, 660.0f, Palette::background.withAlpha (0.0f), 950.0f, 160.0f, { 224.0f, 92.0f, 1376.0f, 235.0f });
    fillHorizontalGradient (g, Palette::background.withAlpha (0.0f), 1040.0f, Palette::background, 1176.0f, 160.0f, { 1040.0f, 92.0f, 136.0f, 235.0f });

    g.setColour (Palette::surface.withAlpha (0.98f));
    // The opaque sidebar is 224 px wide, covering the sidebar buttons at x 18, 192 px wide.
    g.fillRect (0, 92, 224, 716);
    drawPageImage (g, 8, { 0, 665, 224, 149 }, { 0, 716, 230, 153 });
    fillVerticalGradient (g, Palette::surface, 650.0f, Palette::surface.withAlpha (0.08f), 802.0f, { 0.0f, 650.0f, 224.0f, 164.0f });

    g.setColour (Palette::border.withAlpha (0.45f));
    g.drawVerticalLine (223, 92.0f, 808.0f);
    // These rules sit just above the MY COLLECTION and PLAYLISTS captions.
    g.drawHorizontalLine (282, 26.0f, 204.0f);
    g.drawHorizontalLine (488, 26.0f, 204.0f);

    if (currentPage == EditorPage::TonePrompt)
    {
        g.setColour (Palette::surface.withAlpha (0.88f));
        // The panel frames the Tone Prompt suggestions list, which is placed at (1090, 270).
        g.fillRoundedRectangle (1074.0f, 184.0f, 504.0f, 611.0f, 14.0f);
        g.setColour (Palette::border.withAlpha (0.5f));
        g.drawRoundedRectangle (1074.0f, 184.0f, 504.0f, 611.0f, 14.0f, 1.0f);
    }
}

void SuvelEditor::paintCabCards (juce::Graphics& g)
{
    for (const juce::Rectangle<float> r : { juce::Rectangle<float> (48, 179, 272, 265), juce::Rectangle<float> (1300, 179, 278, 151),
                                            juce::Rectangle<float> (1300, 356, 278, 153) })
        card (g, r, juce::Colour (0xffeee4d6), true, 12.0f, 0.4f);
}

void SuvelEditor::paintPedalLamps (juce::Graphics& g)
{
    const int pedals[] = { ParameterIndex::gateEnabled, ParameterIndex::chorusEnabled, ParameterIndex::delayEnabled,
                           ParameterIndex::reverbEnabled };
    for (int i = 0; i < 4; ++i)
    {
        // Lamp i is at x 324 + 322i. Lamp 1, the chorus, uses a different colour from the rest.
        const float x = 324.0f + 322.0f * (float) i;
        const auto lamp = juce::Colour (i == 1 ? 0xffff5527 : 0xffffc46c);
        // A parameter value above 0.5 counts as on.
        const bool on = processor.getParameterValue (pedals[i]) > 0.5f;

        if (on)
        {
            // The final true makes the glow radial: it fades out 20 px from the lamp centre.
            g.setGradientFill (juce::ColourGradient (lamp.withAlpha (0.65f), x, 220.0f, lamp.withAlpha (0.0f), x + 20.0f, 220.0f, true));
            g.fillEllipse (x - 20.0f, 200.0f, 40.0f, 40.0f);
        }
        g.setColour (juce::Colour (0xff694425));
        g.fillEllipse (x - 9.0f, 211.0f, 18.0f, 18.0f);
        g.setColour (on ? lamp : juce::Colour (0xff7c5c38));
        g.fillEllipse (x - 6.0f, 214.0f, 12.0f, 12.0f);
        g.setColour (juce::Colours::white.withAlpha (on ? 0.9f : 0.18f));
        g.fillEllipse (x - 3.0f, 215.0f, 4.0f, 6.0f);
    }
}

void SuvelEditor::paintSettingsCards (juce::Graphics& g)
{
    // The modulation console behind this page has its rotor at the canvas centre, where the card
    // columns part: a pale mat under the cards keeps it from showing between them.
    g.setColour (Palette::background);
    g.fillRoundedRectangle (48.0f, 233.0f, 1504.0f, 620.0f, 22.0f);

    for (const juce::Rectangle<float> r : { juce::Rectangle<float> (64, 249, 704, 288), juce::Rectangle<float> (808, 249, 728, 288),
                                            juce::Rectangle<float> (64, 551, 704, 240), juce::Rectangle<float> (808, 551, 728, 240) })
    {
        card (g, r, juce::Colour (0xfff1e8db), false, 14.0f, 0.45f);
        g.setColour (Palette::accent.withAlpha (0.5f));
        g.fillRoundedRectangle (r.getX() + 32.0f, r.getY() + 29.0f, 3.0f, 30.0f, 1.5f);
    }
}

void SuvelEditor::paintControlDeck (juce::Graphics& g)
{
    fillVerticalGradient (g, Palette::background.withAlpha (0.0f), 548.0f, Palette::background, 606.0f, { 0.0f, 548.0f, 1600.0f, 66.0f });

    // The deck starts at 574 on Output, 614 on Effects and 610 elsewhere. The gradient stays fixed
    // between 605 and 815 whatever the top.
    const float top = currentPage == EditorPage::Output ? 574.0f : currentPage == EditorPage::Effects ? 614.0f : 610.0f;
    fillVerticalGradient (g, Palette::background, 605.0f, juce::Colour (0xfff7f2ea), 815.0f, { 0.0f, top, 1600.0f, 824.0f - top });

    std::vector<int> dividers;
    float from = 660.0f, to = 756.0f;
    switch (currentPage)
    {
        case EditorPage::Input:   dividers = { 221, 429, 659, 937, 1146, 1355 }; from = 655.0f; to = 760.0f; break;
        case EditorPage::Amp:     dividers = { 195, 839, 1023, 1228, 1415 }; break;
        case EditorPage::Cab:     dividers = { 414, 802, 1190 }; from = 655.0f; break;
        case EditorPage::Effects:
            g.setColour (juce::Colour (0xffdca94a));
            g.fillRoundedRectangle (45.0f, 632.0f, 5.0f, 116.0f, 2.5f);
            dividers = { 300, 545, 790, 1035, 1280 };
            break;
        // The default case also covers Output, whose dividers are shorter (624 to 700) above the
        // rule at 730.
        default: dividers = { 247, 463, 895, 1327 }; from = 624.0f; to = 700.0f; break;
    }

    g.setColour (Palette::border.withAlpha (0.45f));
    for (int x : dividers)
        g.drawVerticalLine (x, from, to);
    if (currentPage == EditorPage::Output)
        g.drawHorizontalLine (730, 40.0f, 1560.0f);
}

void SuvelEditor::paintHeaderAndFooter (juce::Graphics& g)
{
    g.setColour (Palette::background);
    g.fillRect (0, 0, 1600, 92);
    // The word mark is a crop of slot 13 scaled into the top-left corner.
    drawPageImage (g, 13, { 35, 16, 320, 63 }, { 76, 178, 2015, 399 });
    g.setColour (Palette::border.withAlpha (0.5f));
    g.drawHorizontalLine (91, 0.0f, 1600.0f);

    fillVerticalGradient (g, Palette::surface, 824.0f, juce::Colour (0xffece3d6), 900.0f, { 0.0f, 824.0f, 1600.0f, 76.0f });
    g.setColour (Palette::border.withAlpha (0.45f));
    g.drawHorizontalLine (824, 32.0f, 1568.0f);
    for (int x : { 487, 983, 1338 })
        g.drawVerticalLine (x, 843.0f, 870.0f);
}

void SuvelEditor::paintLevelMeters (juce::Graphics& g)
{
    const bool input = currentPage == EditorPage::Input;
    const float meterHeight = input ? 100.0f : 83.0f;
    const float y0 = input ? 740.0f : 685.0f;
    const int letterY = input ? 747 : 692;
    const int valueY = input ? 764 : 709;
    const auto& peaks = input ? processor.inputPeak : processor.outputPeak;

    g.setFont (uiFont (12.0f));
    const int xs[] = { 1410, 1468 };
    for (int channel = 0; channel < 2; ++channel)
    {
        const int x = xs[channel];
        const float p = peaks[(size_t) channel].load();
        // Peaks are floored at 1e-6, which is -120 dB, before the log; a peak of 0.5 gives about
        // -6.0 dB.
        const float db = 20.0f * std::log10 (juce::jmax (p, 1.0e-6f));

        for (int j = 0; j < 20; ++j)
        {
            // Twenty segments, 3 dB apart from -60 at the bottom: segment j is lit when db is at
            // least 3j - 60, so -6 dB lights segments 0 to 18. Lit segments use three colours: the
            // first 15, the next 3 and the top 2.
            const bool lit = db >= (float) (3 * j - 60);
            g.setColour (! lit ? Palette::border.withAlpha (0.45f)
                         : j < 15 ? juce::Colour (0xff728346) : j < 18 ? juce::Colour (0xffcfaa51) : juce::Colour (0xffb54a2a));
            // Segments stack upward from y0, each 1/20 of the height minus 1 px, which leaves a
            // gap between them.
            g.fillRoundedRectangle ((float) x, y0 - meterHeight * (float) j / 20.0f, 14.0f, meterHeight / 20.0f - 1.0f, 2.0f);
        }

        g.setColour (Palette::mutedInk);
        g.drawText (channel == 0 ? "L" : "R", x - 3, letterY, 20, 17, juce::Justification::centred, false);
        g.setColour (Palette::ink);
        // Below the floor, the readout says -inf instead of the clamped -120.
        g.drawText (p < 1.0e-6f ? juce::String ("-inf") : juce::String (db, 1), x - 20, valueY, 54, 20, juce::Justification::centred, false);
    }

    g.setColour (Palette::mutedInk);
    for (int v : { 0, -12, -24, -48 })
        g.drawText (juce::String (v), 1500, (int) y0 - (int) ((float) (v + 60) / 60.0f * meterHeight) - 4, 44, 18,
                    juce::Justification::centred, false);
}

void SuvelEditor::paintEmptyLibrary (juce::Graphics& g)
{
    g.setColour (Palette::mutedInk);
    g.setFont (serifFont (28.0f));
    g.drawText ("No presets in this view", 300, 438, 800, 44, juce::Justification::centred, true);
    g.setFont (sansFont (19.55f));
    g.drawFittedText (libraryView == "Artist Presets"
                          ? "Use Import Preset to add an Suvel .json preset, or clear your search and filters."
                          : "Try another collection, or clear your search and filters.",
                      340, 495, 720, 60, juce::Justification::centred, 2, 1.0f);
}

void SuvelEditor::paintPresetDetails (juce::Graphics& g)
{
    // paint calls this only for a selectedRow inside visibleRows.
    const auto p = processor.presetList[visibleRows[(size_t) selectedRow]];

    g.setColour (Palette::surface);
    g.fillRoundedRectangle (1176.0f, 114.0f, 401.0f, 698.0f, 12.0f);

    const int v = (int) p["visualVariant"];
    // The image slot is v + 1, limited to 0 to 13.
    if (juce::isPositiveAndBelow (v + 1, 14))
        drawPageImage (g, v + 1, { 1188, 125, 375, 170 }, { 260, 160, 1170, 460 });

    g.setColour (Palette::ink);
    g.setFont (serifFont (29.0f));
    g.drawFittedText (p["name"].toString(), 1190, 310, 370, 66, juce::Justification::topLeft, 2, 1.0f);
    g.setFont (sansFont (19.55f));
    g.drawText (p["designer"].toString() + "  |  " + p["bank"].toString(), 1190, 379, 366, 26, juce::Justification::centredLeft, true);

    g.setColour (Palette::mutedInk);
    // Slashes in the focus text get spaces around them, so "neck/bridge" reads "neck / bridge".
    g.drawFittedText (p["description"].toString() + "\nVoicing: " + p["focus"].toString().replace ("/", " / ") + ".",
                      1190, 418, 361, 81, juce::Justification::topLeft, 4, 1.0f);

    if (const auto* tags = p["tags"].getArray())
    {
        const auto tagFont = sansFont (14.95f);
        g.setFont (tagFont);
        int x = 1190;
        for (const auto& tag : *tags)
        {
            const int w = (int) tagFont.getStringWidthFloat (tag.toString()) + 20;
            // Tags stop at the first one that would pass x 1560.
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
        // A missing character value draws an empty bar.
        const double c = value.isVoid() ? 0.0 : (double) value;

        g.setColour (Palette::mutedInk);
        // Capitalises the key's first letter: "warmth" becomes "Warmth".
        g.drawText (key.substring (0, 1).toUpperCase() + key.substring (1), 1190, y, 110, 20, juce::Justification::centredLeft, false);
        g.setColour (Palette::border.withAlpha (0.45f));
        g.fillRoundedRectangle (1310.0f, (float) y + 7.0f, 178.0f, 5.0f, 2.0f);
        g.setColour (Palette::accent);
        // Values are percentages of the 178 px bar: 50 fills 89 px.
        g.fillRoundedRectangle (1310.0f, (float) y + 7.0f, (float) (c * 178.0 * 0.01), 5.0f, 2.0f);
        g.setColour (Palette::mutedInk);
        g.drawText (value.toString() + "%", 1495, y, 63, 20, juce::Justification::centredRight, false);
    }

    g.setColour (Palette::border.withAlpha (0.5f));
    g.drawHorizontalLine (539, 1190.0f, 1558.0f);
    g.drawHorizontalLine (679, 1190.0f, 1558.0f);

    g.setColour (Palette::mutedInk);
    g.drawText ("ADDITIONAL INFO", 1190, 687, 366, 22, juce::Justification::centredLeft, false);
    g.drawText ("Type: " + p["category"].toString() + "    |    " + p["source"].toString(), 1190, 715, 368, 22,
                juce::Justification::centredLeft, true);
    g.setFont (sansFont (13.8f));
    g.drawText ("Pickup: " + p["pickup"].toString(), 1190, 737, 368, 18, juce::Justification::centredLeft, true);
}
