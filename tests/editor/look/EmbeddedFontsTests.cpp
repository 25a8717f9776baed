/*
 * Checks the bundled fonts from their raw bytes up to the look's font choices. FontFileTables
 * reads a font file's em size, ascent, descent and character coverage. sansFont and serifFont
 * build faces scaled to the em and ascent of the faces they replace. Characters such a face lacks
 * are drawn by FallbackTypeface, under glyph ids at or above fallbackGlyphBase. embeddedFontFor
 * and SuvelLook map named and default fonts onto the embedded faces. inkHeight measures one
 * glyph's outline to check these scales.
 */
#include "editor/look/EmbeddedFonts.h"
#include "editor/look/FallbackTypeface.h"
#include "editor/look/FontFileTables.h"
#include "editor/look/SuvelLook.h"

#include "SuvelFontData.h"

#include <gtest/gtest.h>

namespace
{
using namespace suvel;

const juce::juce_wchar blackHeart = 0x2665, whiteHeart = 0x2661, emDash = 0x2014, omega = 0x03a9;
const juce::juce_wchar cyrillicZhe = 0x0416, serbianDje = 0x0452, latinDStroke = 0x0111;

// Appends each code point as its own character.
juce::String text (std::initializer_list<juce::juce_wchar> characters)
{
    juce::String s;
    for (auto c : characters)
        s << juce::String::charToString (c);
    return s;
}

/** Height of a glyph's outline at this font's size, in the font's units. */
float inkHeight (const juce::Font& font, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    juce::Path outline;
    if (glyphs.isEmpty() || ! font.getTypefacePtr()->getOutlineForGlyph (glyphs[0], outline))
        return 0.0f;
    return outline.getBounds().getHeight() * font.getHeight();
}

// Each row gives a bundled font's expected header values. All of them cover the listed letters and
// dash, only the last covers the hearts, and none covers a code point near the top of the Unicode
// range.
TEST (FontFileTablesTest, ReadsMetricsAndCoverage)
{
    struct Row { const char* name; const char* data; int size; int unitsPerEm, ascender, descender; bool hearts; };
    const Row rows[] = {
        { "Open Sans", SuvelFonts::OpenSansRegular_ttf, SuvelFonts::OpenSansRegular_ttfSize, 2048, 2189, -600, false },
        { "Open Sans Bold", SuvelFonts::OpenSansBold_ttf, SuvelFonts::OpenSansBold_ttfSize, 2048, 2189, -600, false },
        { "Noto Serif", SuvelFonts::NotoSerifRegular_ttf, SuvelFonts::NotoSerifRegular_ttfSize, 1000, 1069, -293, false },
        { "DejaVu Sans", SuvelFonts::DejaVuSans_ttf, SuvelFonts::DejaVuSans_ttfSize, 2048, 1901, -483, true },
    };
    for (const auto& row : rows)
    {
        FontFileTables tables;
        ASSERT_TRUE (tables.read (row.data, (size_t) row.size)) << row.name;
        EXPECT_EQ (tables.unitsPerEm, row.unitsPerEm) << row.name;
        EXPECT_EQ (tables.ascender, row.ascender) << row.name;
        EXPECT_EQ (tables.descender, row.descender) << row.name;

        for (auto c : { (juce::juce_wchar) 'A', (juce::juce_wchar) 'y', emDash, omega, cyrillicZhe, serbianDje, latinDStroke })
            EXPECT_TRUE (tables.covers (c)) << row.name << " U+" << std::hex << (int) c;
        EXPECT_EQ (tables.covers (blackHeart), row.hearts) << row.name;
        EXPECT_EQ (tables.covers (whiteHeart), row.hearts) << row.name;
        EXPECT_FALSE (tables.covers (0x10fffd)) << row.name;
    }

    // read fails both on text and on a font cut to its first 40 bytes.
    FontFileTables broken;
    const char notAFont[] = "not a font file at all, just some text";
    EXPECT_FALSE (broken.read (notAFont, sizeof (notAFont)));
    EXPECT_FALSE (broken.read (SuvelFonts::OpenSansRegular_ttf, 40)) << "a cut file reads nothing past its end";
}

TEST (EmbeddedFontsTest, FacesCarryTheirTypefaceAndTheReplacedFacesSize)
{
    const auto sans = sansFont (20.0f), serif = serifFont (40.0f);
    EXPECT_EQ (sans.getTypefacePtr()->getName(), embeddedSansName);
    EXPECT_EQ (serif.getTypefacePtr()->getName(), embeddedSerifName);
    EXPECT_EQ (sansFont (18.0f, SansWeight::semibold).getTypefaceStyle(), "Semibold");
    EXPECT_EQ (sansFont (18.0f, SansWeight::bold).getTypefaceStyle(), "Bold");

    // Glyphs take the em size of the face they stand in for: Segoe UI's em is 2048/2724 of the
    // font height, Georgia's 2048/2327; Open Sans' capitals are 1462/2048 em, Noto Serif's 714/1000.
    EXPECT_NEAR (inkHeight (sans, 'H'), 20.0f * 2048.0f / 2724.0f * 1462.0f / 2048.0f, 0.15f);
    // Sans: 20 × 1462/2724 ≈ 10.73 units of ink height. Serif: 40 × 2048/2327 × 0.714 ≈ 25.14. The
    // serif's larger tolerance matches its larger size.
    EXPECT_NEAR (inkHeight (serif, 'H'), 40.0f * 2048.0f / 2327.0f * 714.0f / 1000.0f, 0.3f);

    // ...and their baseline: the ascent is the replaced face's.
    EXPECT_NEAR (sans.getAscent(), 20.0f * 2210.0f / 2724.0f, 1.0e-3f);
    // Expected ascents: 20 × 2210/2724 ≈ 16.23 for the sans, and 40 × 1878/2327 ≈ 32.28 for the
    // serif.
    EXPECT_NEAR (serif.getAscent(), 40.0f * 1878.0f / 2327.0f, 1.0e-3f);
}

TEST (EmbeddedFontsTest, CharactersTheFaceLacksComeFromTheFallback)
{
    // Three faces: two weights of the sans, and the serif at an odd size.
    for (const auto& font : { sansFont (24.15f), sansFont (18.0f, SansWeight::bold), serifFont (29.0f) })
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // offsets holds one more entry than glyphs: the end position after the last glyph.
        font.getGlyphPositions (text ({ 'A', blackHeart, whiteHeart, 'B' }), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 4);
        ASSERT_EQ (offsets.size(), 5);
        EXPECT_LT (glyphs[0], FallbackTypeface::fallbackGlyphBase);
        EXPECT_GE (glyphs[1], FallbackTypeface::fallbackGlyphBase);
        EXPECT_GE (glyphs[2], FallbackTypeface::fallbackGlyphBase);
        EXPECT_LT (glyphs[3], FallbackTypeface::fallbackGlyphBase);
        for (int i = 0; i < 4; ++i)
            EXPECT_GT (offsets[i + 1], offsets[i]) << "every glyph advances";

        // The fallback hearts must have real outlines, over 30% of the font height, not just
        // advances.
        EXPECT_GT (inkHeight (font, blackHeart), 0.3f * font.getHeight()) << "the heart is drawn";
        EXPECT_GT (inkHeight (font, whiteHeart), 0.3f * font.getHeight());

        // Characters the face covers get a positive width without the fallback.
        for (auto c : { emDash, omega, cyrillicZhe, serbianDje, latinDStroke })
            EXPECT_GT (font.getStringWidthFloat (juce::String::charToString (c)), 0.0f) << std::hex << (int) c;
        // The string's measured width must equal the last glyph offset, so measuring and
        // positioning a mixed string agree.
        EXPECT_NEAR (font.getStringWidthFloat (text ({ 'A', blackHeart, whiteHeart, 'B' })), offsets[4], 1.0e-3f);
    }
}

// Named sans faces, the default typeface and bold flags all map to the embedded sans. The named
// serif face maps to the embedded serif. The style carries over, and the height stays the
// requested one.
TEST (EmbeddedFontsTest, NamedFontsMapToTheEmbeddedFaces)
{
    struct Row { juce::Font font; const char* family; const char* style; };
    const Row rows[] = {
        { juce::Font ("Segoe UI", 18.4f, juce::Font::plain), embeddedSansName, "Regular" },
        { juce::Font ("Segoe UI", "Semibold", 18.0f), embeddedSansName, "Semibold" },
        { juce::Font (15.0f, juce::Font::bold), embeddedSansName, "Bold" },
        { juce::Font (48.0f), embeddedSansName, "Regular" },
        { juce::Font ("Georgia", 28.0f, juce::Font::plain), embeddedSerifName, "Regular" },
        { uiFont (13.0f).boldened(), embeddedSansName, "Bold" },
    };
    for (const auto& row : rows)
    {
        const auto mapped = embeddedFontFor (row.font);
        EXPECT_EQ (mapped.getTypefacePtr()->getName(), row.family) << row.font.getTypefaceName();
        EXPECT_EQ (mapped.getTypefacePtr()->getStyle(), row.style) << row.font.getTypefaceName();
        EXPECT_FLOAT_EQ (mapped.getHeight(), row.font.getHeight());
    }

    // Extra kerning survives the mapping.
    const auto spaced = embeddedFontFor (juce::Font (23.0f).withExtraKerningFactor (0.19f));
    EXPECT_FLOAT_EQ (spaced.getExtraKerningFactor(), 0.19f);

    // Through SuvelLook, a label's default font and the alert window fonts also come out as the
    // embedded sans, with the title bold.
    SuvelLook look;
    juce::Label label;
    label.setFont (juce::Font (15.0f));
    EXPECT_EQ (look.getLabelFont (label).getTypefacePtr()->getName(), embeddedSansName) << "the framework's default label font";
    EXPECT_EQ (look.getAlertWindowMessageFont().getTypefacePtr()->getName(), embeddedSansName);
    EXPECT_EQ (look.getAlertWindowTitleFont().getTypefacePtr()->getStyle(), "Bold");
}
} // namespace
