#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace suvel
{

/** What a TrueType or OpenType font file says about itself that the typeface layer needs: its
    vertical metrics and which characters it draws. */
struct FontFileTables
{
    /** Font units per em, and the horizontal header's ascender and descender (descender negative). */
    int unitsPerEm = 0, ascender = 0, descender = 0;

    /** Inclusive ranges of the characters that map to a real glyph, ascending and disjoint. */
    std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>> characterRanges;

    /** Reads the tables from a font file image; false when the data is not a font it can read. */
    bool read (const void* data, size_t size);

    /** Whether the font has a glyph of its own for this character. */
    bool covers (juce::juce_wchar character) const noexcept;
};

} // namespace suvel
