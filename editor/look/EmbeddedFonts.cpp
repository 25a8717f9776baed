/*
 * Provides the editor's fonts from faces built into the program and maps any other font onto them.
 * Three sans weights and one serif are made once. Each pairs its main face with a second face as
 * fallback and with the metrics the design was measured in. sansFont and serifFont hand these out
 * at a given height, and embeddedFontFor converts a font by family, weight and style.
 */
#include "editor/look/EmbeddedFonts.h"

#include "editor/look/FallbackTypeface.h"

#include "SuvelFontData.h"

namespace suvel
{

const char* const embeddedSansName = "Suvel Sans";
const char* const embeddedSerifName = "Suvel Serif";

namespace
{
// The em size, ascent and descent of the faces the design was drawn with, in their font units.
constexpr FaceMetrics segoeUi { 2048, 2210, 514 };
constexpr FaceMetrics georgia { 2048, 1878, 449 };

struct Faces
{
    // sans is indexed by SansWeight cast to a number, so its Regular, Semibold, Bold order must
    // match that enum.
    juce::Typeface::Ptr sans[3], serif;

    Faces()
    {
        using namespace SuvelFonts;
        const struct { const char* data; int size; const char* style; } sansFiles[] = {
            { OpenSansRegular_ttf, OpenSansRegular_ttfSize, "Regular" },
            { OpenSansSemibold_ttf, OpenSansSemibold_ttfSize, "Semibold" },
            { OpenSansBold_ttf, OpenSansBold_ttfSize, "Bold" },
        };
        for (size_t i = 0; i < 3; ++i)
            sans[i] = FallbackTypeface::create (embeddedSansName, sansFiles[i].style, sansFiles[i].data, (size_t) sansFiles[i].size,
                                                DejaVuSans_ttf, (size_t) DejaVuSans_ttfSize, segoeUi);
        serif = FallbackTypeface::create (embeddedSerifName, "Regular", NotoSerifRegular_ttf, (size_t) NotoSerifRegular_ttfSize,
                                          DejaVuSans_ttf, (size_t) DejaVuSans_ttfSize, georgia);
    }
};

// Made on first use and kept for the process: fonts of any editor may still point at them.
const Faces& faces()
{
    static const Faces instance;
    return instance;
}

juce::Font fontWith (const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr) // a damaged build: the system's default face
        return juce::Font (height);

    return juce::Font (typeface).withHeight (height);
}

bool isSerifFamily (const juce::String& family)
{
    // A family counts as serif by exact name, or when it says Serif but not Sans, so "Sans Serif"
    // gets the sans face.
    return family == embeddedSerifName || family == "Georgia" || family == juce::Font::getDefaultSerifFontName()
        || (family.containsIgnoreCase ("Serif") && ! family.containsIgnoreCase ("Sans"));
}
} // namespace

juce::Font sansFont (float height, SansWeight weight)
{
    return fontWith (faces().sans[(size_t) weight], height);
}

juce::Font serifFont (float height)
{
    return fontWith (faces().serif, height);
}

juce::Font embeddedFontFor (const juce::Font& font)
{
    const auto family = font.getTypefaceName();
    // A font already made from an embedded face is returned unchanged; one that only names the
    // family is rebuilt.
    if (family == embeddedSansName || family == embeddedSerifName)
        if (font.getTypefacePtr()->getName() == family)
            return font;

    const auto style = font.getTypefaceStyle();
    // Semi and Demi are tested first, so a "SemiBold" style gets the semibold face rather than
    // bold.
    const bool semi = style.containsIgnoreCase ("Semi") || style.containsIgnoreCase ("Demi");
    const auto weight = semi ? SansWeight::semibold
                             : (font.isBold() || style.containsIgnoreCase ("Bold")) ? SansWeight::bold : SansWeight::regular;

    auto embedded = isSerifFamily (family) ? serifFont (font.getHeight()) : sansFont (font.getHeight(), weight);
    // The serif face ignores weight. Width scale and extra kerning carry over from the original
    // font.
    return embedded.withHorizontalScale (font.getHorizontalScale()).withExtraKerningFactor (font.getExtraKerningFactor());
}

} // namespace suvel
