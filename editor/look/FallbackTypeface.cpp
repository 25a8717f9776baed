#include "editor/look/FallbackTypeface.h"

namespace suvel
{

juce::Typeface::Ptr FallbackTypeface::create (const juce::String& name, const juce::String& style,
                                              const void* primaryData, size_t primarySize,
                                              const void* fallbackData, size_t fallbackSize,
                                              FaceMetrics standIn)
{
    Face primary, fallback;
    if (! primary.tables.read (primaryData, primarySize) || ! fallback.tables.read (fallbackData, fallbackSize)
        || standIn.unitsPerEm <= 0 || standIn.ascender + standIn.descender <= 0)
        return nullptr;

    // The tables only answer coverage and metrics; the glyphs themselves come from these system
    // typefaces built on the same images.
    primary.typeface = juce::Typeface::createSystemTypefaceFor (primaryData, primarySize);
    fallback.typeface = juce::Typeface::createSystemTypefaceFor (fallbackData, fallbackSize);
    if (primary.typeface == nullptr || fallback.typeface == nullptr)
        return nullptr;

    return new FallbackTypeface (name, style, std::move (primary), std::move (fallback), standIn);
}

FallbackTypeface::FallbackTypeface (const juce::String& name, const juce::String& style, Face p, Face f,
                                    FaceMetrics standIn)
    : juce::Typeface (name, style), primary (std::move (p)), fallback (std::move (f))
{
    const auto height = (float) (standIn.ascender + standIn.descender);
    ascent = (float) standIn.ascender / height;
    descent = (float) standIn.descender / height;
    // emPerHeight also sets each file's scale below. A file with unitsPerEm 1000, ascender 900 and
    // descender -300 has normalised height 1200, so its scale is 1.2 × 0.8192 ≈ 0.983.
    emPerHeight = (float) standIn.unitsPerEm / height;

    // A file's glyphs come normalised to its own ascender minus descender.
    for (auto* face : { &primary, &fallback })
        face->scale = (float) (face->tables.ascender - face->tables.descender) / (float) face->tables.unitsPerEm * emPerHeight;
}

float FallbackTypeface::getAscent() const { return ascent; }
float FallbackTypeface::getDescent() const { return descent; }
float FallbackTypeface::getHeightToPointsFactor() const { return emPerHeight; }

// The primary wins whenever it covers the character; the fallback is used only when the primary
// lacks the character and the fallback has it.
const FallbackTypeface::Face& FallbackTypeface::faceFor (juce::juce_wchar c) const noexcept
{
    // Characters neither file has (line breaks, tabs) go to the primary, as a single file would treat them.
    return primary.tables.covers (c) || ! fallback.tables.covers (c) ? primary : fallback;
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    // The width is the running x after the last run, which getGlyphPositions leaves as the final
    // offset; its leading 0 makes empty text give 0.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // The caller's arrays are appended to. The leading 0 is the left edge, and each glyph then
    // adds the x of its right edge.
    xOffsets.add (0.0f);
    float x = 0.0f;

    // Runs of characters from one file are laid out together, so each keeps its kerning.
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto& face = faceFor (*t);
        const auto runStart = t;
        // A run ends at the first character mapped to the other Face, compared by address.
        while (! t.isEmpty() && &faceFor (*t) == &face)
            ++t;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        // By the Typeface convention these offsets start with 0 and are in the file's own
        // normalised units. That is why index i + 1 is glyph i's end and why every offset is
        // multiplied by face.scale.
        face.typeface->getGlyphPositions (juce::String (runStart, t), runGlyphs, runOffsets);

        // Offsetting fallback glyph numbers lets getOutlineForGlyph tell the two files apart from
        // the number alone.
        const int base = &face == &fallback ? fallbackGlyphBase : 0;
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (runGlyphs.getUnchecked (i) + base);
            xOffsets.add (x + runOffsets[i + 1] * face.scale);
        }
        // The next run starts where this one ended, in this typeface's units.
        if (! runOffsets.isEmpty())
            x += runOffsets.getLast() * face.scale;
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    // Numbers at or above the base can only have come from the fallback run in getGlyphPositions.
    const bool fromFallback = glyphNumber >= fallbackGlyphBase;
    const auto& face = fromFallback ? fallback : primary;

    if (! face.typeface->getOutlineForGlyph (fromFallback ? glyphNumber - fallbackGlyphBase : glyphNumber, path))
        return false;

    // The outline arrives in the file's normalised units and gets the same scale as the glyph
    // positions, so shapes and spacing agree.
    path.applyTransform (juce::AffineTransform::scale (face.scale));
    return true;
}

} // namespace suvel
