/*
 * Paints one Tone Prompt result row in row coordinates: a 72 by 68 rounded artwork crop at the
 * left, and a text column from x 102 holding the name, the chips and the match reasons, the text
 * ending 20 px short of the right edge.
 */
#include "editor/prompt/ResultRowPainter.h"

#include "editor/library/PresetRowPainter.h"
#include "editor/look/SuvelLook.h"

namespace suvel
{

namespace
{
void paintMatchReasons (juce::Graphics& g, const SearchMatch& match, int width)
{
    juce::StringArray reasons;
    const auto& all = match.reasons;
    // Only the first three reasons, with " profile" removed: "warm profile" and "clean" read "warm
    // /  clean".
    for (int i = 0; i < juce::jmin (3, all.size()); ++i)
        reasons.add (all[i].replace (" profile", {}));

    g.setColour (Palette::mutedInk);
    g.setFont (sansFont (14.95f));
    g.drawText (reasons.joinIntoString ("  /  "), 102, 62, width - 122, 18, juce::Justification::centredLeft, true);
}
} // namespace

void paintResultRow (juce::Graphics& g, const juce::var& preset, const SearchMatch* match, const PageImages& images,
                     int width, int height, bool selected)
{
    if (selected)
        paintLibraryRowSelection (g, width, height);

    g.setColour (Palette::ink);
    g.setFont (uiFont (20.0f));
    g.drawText (preset["name"].toString(), 102, 2, width - 122, 32, juce::Justification::centredLeft, true);

    // The variant is clamped to 0 to 2 and picks artwork slots 1 to 3; the crop takes a 330 by 320
    // area of that image at 955, 250.
    const int variant = juce::jlimit (0, 2, (int) preset["visualVariant"]);
    if (const auto& image = images[(size_t) (1 + variant)]; image.isValid())
    {
        // The save state undoes the rounded clip once the thumbnail is drawn, so the text after it
        // is not clipped.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (14.0f, 9.0f, 72.0f, 68.0f, 7.0f);
        g.reduceClipRegion (clip);
        g.drawImage (image, 14, 9, 72, 68, 955, 250, 330, 320);
    }

    juce::StringArray chips { preset["category"].toString() };
    // Tags already present, compared ignoring case, and tags containing '/' are left out; the
    // category always comes first.
    if (const auto* tagList = preset["tags"].getArray())
        for (const auto& tag : *tagList)
            if (! chips.contains (tag.toString(), true) && ! tag.toString().containsChar ('/'))
                chips.add (tag.toString());

    const auto chipFont = sansFont (14.95f);
    g.setFont (chipFont);
    int x = 102;
    for (int i = 0; i < juce::jmin (3, chips.size()); ++i)
    {
        // A chip is its text width plus 32 but never under 72, so a 30 px word gets 72. The loop
        // stops at the first chip that would pass width - 14, so no chip after a too-wide one is
        // drawn.
        const int cw = juce::jmax ((int) chipFont.getStringWidthFloat (chips[i]) + 32, 72);
        if (x + cw > width - 14)
            break;
        g.setColour (Palette::border.withAlpha (0.24f));
        g.fillRoundedRectangle ((float) x, 37.0f, (float) cw, 21.0f, 10.0f);
        g.setColour (Palette::mutedInk);
        g.drawText (chips[i], x + 6, 37, cw - 12, 21, juce::Justification::centred, true);
        x += cw + 6;
    }

    if (match != nullptr)
        paintMatchReasons (g, *match, width);

    paintLibraryRowRule (g, width, height);
}

} // namespace suvel
