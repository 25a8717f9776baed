/*
 * Reads just enough of a TrueType or OpenType image: the table directory, the units per em from
 * head, the ascender and descender from hhea, and one Unicode cmap subtable, turned into sorted
 * inclusive character ranges. Every read goes through Reader, which returns 0 past the end of the
 * data. A malformed offset therefore gives zeros, and the later checks turn those into a failed
 * read. covers then answers coverage by binary search over the ranges.
 */
#include "editor/look/FontFileTables.h"

#include <algorithm>

namespace suvel
{

namespace
{
/** Big-endian reads that refuse to look past the end of the data. */
struct Reader
{
    const juce::uint8* bytes;
    size_t size;

    // Written as count <= size - offset so that offset + count cannot overflow. With size 10 and
    // offset 8, count 2 passes and count 3 fails.
    bool has (size_t offset, size_t count) const noexcept { return offset <= size && count <= size - offset; }

    juce::uint32 u16 (size_t offset) const noexcept
    {
        // Out-of-range reads give 0 instead of touching memory past the data.
        return has (offset, 2) ? (juce::uint32) ((bytes[offset] << 8) | bytes[offset + 1]) : 0u;
    }

    juce::uint32 u32 (size_t offset) const noexcept
    {
        return has (offset, 4) ? (u16 (offset) << 16) | u16 (offset + 2) : 0u;
    }

    // Reinterprets the 16 bits as two's complement; for example, 0xFF38 reads as -200.
    int s16 (size_t offset) const noexcept { return (int) (juce::int16) (juce::uint16) u16 (offset); }
};

/** Offset of a table in the file, or 0 when it is missing. */
size_t findTable (const Reader& file, const char* tag)
{
    // The tag's first character becomes the most significant byte, so the packed value equals the
    // big-endian u32 stored in a directory record.
    const auto wanted = juce::ByteOrder::makeInt (juce::uint8 (tag[3]), juce::uint8 (tag[2]), juce::uint8 (tag[1]), juce::uint8 (tag[0]));
    // The table count sits at offset 4. Records of 16 bytes follow from offset 12: tag, checksum,
    // offset and length.
    const auto count = file.u16 (4);

    for (juce::uint32 i = 0; i < count; ++i)
    {
        // For example, record 2 starts at 12 + 32 = 44.
        const size_t record = 12 + 16 * (size_t) i;
        if (! file.has (record, 16))
            return 0;
        if (file.u32 (record) == wanted)
        {
            const size_t offset = file.u32 (record + 8);
            // A table whose declared length runs past the data counts as missing. Offset 0 can
            // safely mean missing because the directory itself occupies the start.
            return file.has (offset, file.u32 (record + 12)) ? offset : 0;
        }
    }
    return 0;
}

using Ranges = std::vector<std::pair<juce::juce_wchar, juce::juce_wchar>>;

void addCharacter (Ranges& ranges, juce::juce_wchar c)
{
    // Consecutive characters extend the last range, so a segment that maps every character yields
    // one range; a gap starts a new one.
    if (! ranges.empty() && ranges.back().second + 1 == c)
        ranges.back().second = c;
    else
        ranges.emplace_back (c, c);
}

// Segment mapping to delta values: every character of a segment is looked at, since a segment
// may map some of its characters to the missing glyph.
void readFormat4 (const Reader& file, size_t table, Ranges& ranges)
{
    // The file stores twice the segment count at +6. The end codes start at +14 and are followed
    // by a 2-byte pad before the start codes. With a stored value of 8 there are 4 segments, and
    // ends, starts, deltas and range offsets lie at +14, +24, +32 and +40.
    const auto segments = (size_t) file.u16 (table + 6) / 2;
    const size_t ends = table + 14, starts = ends + 2 * segments + 2;
    const size_t deltas = starts + 2 * segments, rangeOffsets = deltas + 2 * segments;

    for (size_t s = 0; s < segments; ++s)
    {
        const auto end = file.u16 (ends + 2 * s), start = file.u16 (starts + 2 * s);
        const auto delta = file.u16 (deltas + 2 * s);
        const size_t rangeOffsetAt = rangeOffsets + 2 * s;
        const auto rangeOffset = file.u16 (rangeOffsetAt);

        // The c != 0xffff test skips the final 0xFFFF sentinel. Because c is 32-bit, c <= end
        // still terminates when end is 0xFFFF.
        for (juce::uint32 c = start; c <= end && c != 0xffff; ++c)
        {
            juce::uint32 glyph = 0;
            // With no range offset, the glyph is the character plus delta modulo 65536; for
            // example, 0x41 with delta 0xFFE3 gives 0x24. Otherwise the offset counts from its own
            // slot, and a nonzero entry there also gets delta added.
            if (rangeOffset == 0)
                glyph = (c + delta) & 0xffff;
            else if (const auto g = file.u16 (rangeOffsetAt + rangeOffset + 2 * (c - start)); g != 0)
                glyph = (g + delta) & 0xffff;

            // Glyph 0 is the missing glyph, so such characters are left out of the coverage.
            if (glyph != 0)
                addCharacter (ranges, (juce::juce_wchar) c);
        }
    }
}

// Segmented coverage: groups of consecutive characters with consecutive glyphs.
void readFormat12 (const Reader& file, size_t table, Ranges& ranges)
{
    // The group count is at +12. Groups of 12 bytes follow from +16: first character, last
    // character and starting glyph.
    const auto groups = file.u32 (table + 12);

    // Stops at the first group that does not fit in the data rather than trusting the count.
    for (juce::uint32 i = 0; i < groups && file.has (table + 16 + 12 * (size_t) i, 12); ++i)
    {
        const size_t group = table + 16 + 12 * (size_t) i;
        auto first = file.u32 (group);
        // The last character is clamped to the highest Unicode code point.
        const auto last = juce::jmin (file.u32 (group + 4), (juce::uint32) 0x10ffff);
        // Glyphs in a group are consecutive, so only the first character can land on glyph 0.
        if (file.u32 (group + 8) == 0)
            ++first; // the group starts at the missing glyph

        // A single-character group at glyph 0 becomes empty here and is dropped.
        if (first <= last)
            ranges.emplace_back ((juce::juce_wchar) first, (juce::juce_wchar) last);
    }
}
} // namespace

bool FontFileTables::read (const void* data, size_t size)
{
    const Reader file { static_cast<const juce::uint8*> (data), size };
    const auto head = findTable (file, "head"), hhea = findTable (file, "hhea"), cmap = findTable (file, "cmap");

    if (head == 0 || hhea == 0 || cmap == 0)
        return false;

    // unitsPerEm sits at offset 18 of head; the ascender and descender are signed values at
    // offsets 4 and 6 of hhea.
    unitsPerEm = (int) file.u16 (head + 18);
    ascender = file.s16 (hhea + 4);
    descender = file.s16 (hhea + 6);

    // The Unicode subtables, the full-repertoire one first.
    size_t full = 0, basic = 0;
    // Encoding records are 8 bytes each from cmap + 4: platform, encoding and a 32-bit offset from
    // the start of cmap.
    for (juce::uint32 i = 0; i < file.u16 (cmap + 2); ++i)
    {
        const size_t record = cmap + 4 + 8 * (size_t) i;
        const auto platform = file.u16 (record), encoding = file.u16 (record + 2);
        const size_t table = cmap + file.u32 (record + 4);
        const auto format = file.u16 (table);

        // The last full-repertoire format 12 match wins, while only the first format 4 match is
        // kept. Format 4 is read only when no format 12 subtable exists.
        if (format == 12 && ((platform == 3 && encoding == 10) || platform == 0))
            full = table;
        else if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0) && basic == 0)
            basic = table;
    }

    characterRanges.clear();
    if (full != 0)
        readFormat12 (file, full, characterRanges);
    else if (basic != 0)
        readFormat4 (file, basic, characterRanges);

    // Sorting by first character is what lets covers use a binary search.
    std::sort (characterRanges.begin(), characterRanges.end());
    // A font that maps no characters at all also counts as unreadable.
    return unitsPerEm > 0 && ascender - descender > 0 && ! characterRanges.empty();
}

bool FontFileTables::covers (juce::juce_wchar character) const noexcept
{
    // Finds the first range starting after the character; only the range just before it can
    // contain the character. With ranges (32,126) and (160,255), 200 falls in (160,255), while 150
    // lands after (32,126) and fails the end check.
    auto after = std::upper_bound (characterRanges.begin(), characterRanges.end(), character,
                                   [] (juce::juce_wchar c, const auto& range) { return c < range.first; });
    return after != characterRanges.begin() && character <= std::prev (after)->second;
}

} // namespace suvel
