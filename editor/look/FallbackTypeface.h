#pragma once

#include "editor/look/FontFileTables.h"

#include <juce_graphics/juce_graphics.h>

namespace suvel
{

/** The em size and vertical metrics of the face a typeface stands in for, in its own font units. */
struct FaceMetrics
{
    int unitsPerEm, ascender, descender; // descender positive, below the baseline
};

/** A typeface made from a font file image, which draws the characters it lacks from a second file,
    and which takes the em size and the ascent and descent of another face: a font of height h
    then sets glyphs at the size and on the baseline that face would use at h. */
class FallbackTypeface : public juce::Typeface
{
public:
    /** Null when either file cannot be read. The data must outlive the typeface. */
    static juce::Typeface::Ptr create (const juce::String& name, const juce::String& style,
                                       const void* primaryData, size_t primarySize,
                                       const void* fallbackData, size_t fallbackSize,
                                       FaceMetrics standIn);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String&) override;
    void getGlyphPositions (const juce::String&, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path&) override;

    /** Glyph numbers from this value on are the fallback file's. */
    static constexpr int fallbackGlyphBase = 0x400000; // above every character code

private:
    struct Face
    {
        juce::Typeface::Ptr typeface;
        FontFileTables tables;
        float scale = 1.0f; // from the file's own normalised height to this typeface's
    };

    FallbackTypeface (const juce::String& name, const juce::String& style, Face primary, Face fallback,
                      FaceMetrics standIn);

    const Face& faceFor (juce::juce_wchar) const noexcept;

    Face primary, fallback;
    float ascent, descent, emPerHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};

} // namespace suvel
