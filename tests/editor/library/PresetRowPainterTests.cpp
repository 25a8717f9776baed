/*
 * Paints single preset rows into images and checks pixels where the row puts its parts: the
 * selection fill, the favourite heart, the name's ink, the bottom rule and the right end of the
 * tag chips. paintRow clears the image to the panel background first, so an untouched pixel equals
 * the background exactly. The last test stacks three rows on one sheet and saves it as a snapshot.
 */
#include "PanelTestSupport.h"

#include "editor/library/PresetRowPainter.h"

#include <gtest/gtest.h>

using namespace suvel;

namespace
{
    constexpr int rowWidth = 900, rowHeight = 36;

    juce::Image paintRow (const juce::var& preset, bool favorite, bool selected)
    {
        juce::Image image (juce::Image::ARGB, rowWidth, rowHeight, true);
        juce::Graphics g (image);
        g.fillAll (PanelPalette::background);
        paintPresetRow (g, preset, favorite, selected, rowWidth, rowHeight);
        return image;
    }

    /** Colours equal within blending's rounding. */
    bool closeTo (juce::Colour a, juce::Colour b)
    {
        // Allows 2 per channel for blending's rounding, and ignores alpha.
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    }

    /** Whether any pixel of an area is within a small distance of a colour. */
    bool areaHolds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // Returns on the first pixel whose summed RGB distance is under 24, so anti-aliased edges
        // of the heart or text still count.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                        + std::abs (p.getBlue() - colour.getBlue()) < 24)
                    return true;
            }
        return false;
    }

    // An empty designer, and eight tags, more than a row can fit, so the chip cut-off is
    // exercised.
    const juce::var preset = juce::JSON::parse (R"({ "name": "Glass Clean", "category": "Clean", "designer": "",
        "tags": ["clean", "bright", "studio", "chime", "sparkle", "glassy", "open", "wide"] })");
} // namespace

TEST (PresetRowPainter, SelectionHeartAndRule)
{
    const auto selected = paintRow (preset, true, true);
    // At (50, 5), beside the heart column and above the text, a selected row shows one exact fill
    // colour. An unselected row leaves the background there.
    EXPECT_EQ (selected.getPixelAt (50, 5).getARGB(), 0xffe7d5bfu);
    // The heart lies within x 17 to 41. It is drawn in the accent colour when favourite, and
    // neither accent nor ink appears there when it is not.
    EXPECT_TRUE (areaHolds (selected, { 17, 1, 25, 32 }, PanelPalette::accent));

    const auto plain = paintRow (preset, false, false);
    EXPECT_EQ (plain.getPixelAt (50, 5).getARGB(), PanelPalette::background.getARGB());
    EXPECT_FALSE (areaHolds (plain, { 17, 1, 25, 32 }, PanelPalette::accent));
    EXPECT_FALSE (areaHolds (plain, { 17, 1, 25, 32 }, PanelPalette::ink));
    EXPECT_TRUE (areaHolds (selected, { 58, 2, 258, 32 }, PanelPalette::ink)); // the name

    // The rule is the border colour at a quarter alpha over the background, on the last pixel row.
    // It is present at x 450 but absent at x 5, so it does not start at the left edge.
    const auto rule = PanelPalette::background.overlaidWith (PanelPalette::border.withAlpha (0.25f));
    EXPECT_TRUE (closeTo (plain.getPixelAt (450, rowHeight - 1), rule));
    EXPECT_EQ (plain.getPixelAt (5, rowHeight - 1).getARGB(), PanelPalette::background.getARGB());
}

TEST (PresetRowPainter, TagChipsEndBefore738)
{
    const auto image = paintRow (preset, false, false);
    const auto chip = PanelPalette::background.overlaidWith (PanelPalette::border.withAlpha (0.25f));
    // (434, 17) lies just inside the first chip, which starts at x 432.
    EXPECT_TRUE (closeTo (image.getPixelAt (434, 17), chip));

    // At y 8, columns 739 to 753 stay background, so no chip paint reaches past 738.
    for (int x = 739; x < 754; ++x)
        EXPECT_EQ (image.getPixelAt (x, 8).getARGB(), PanelPalette::background.getARGB()) << x;
}

// Each row is painted with its origin moved down and its clip cut to one row, so paintPresetRow
// always sees 0 to rowHeight. ScopedSaveState undoes both before the next row.
TEST (PresetRowPainter, RendersRows)
{
    juce::Image sheet (juce::Image::ARGB, rowWidth, rowHeight * 3, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (PanelPalette::background);
        const auto other = juce::JSON::parse (R"({ "name": "A very long preset name that cannot fit in its column at all",
            "category": "Ambient", "designer": "Orlavi", "tags": ["pad"] })");
        const juce::var rows[] { preset, other, juce::JSON::parse (R"({ "name": "Bare" })") };

        for (int i = 0; i < 3; ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (0, i * rowHeight);
            g.reduceClipRegion (0, 0, rowWidth, rowHeight);
            paintPresetRow (g, rows[i], i == 0, i == 1, rowWidth, rowHeight);
        }
    }

    suvel::test::saveSnapshot (sheet, "preset-rows.png");

    // The second row is the selected one, so it shows the same selection colour at its own y
    // offset.
    EXPECT_EQ (sheet.getPixelAt (50, rowHeight + 5).getARGB(), 0xffe7d5bfu);
}
