// Writes search/FoldingTable.cpp: the text-folding table of the tone search.
//
// Rule for every assigned code point from U+00A0 up (Unicode 15.1 or older):
// full case folding (status C and F), then NFKD, then drop every code point
// with a non-zero canonical combining class; nothing is recomposed. A code
// point whose result differs from itself gets an entry. Serbian Cyrillic,
// Latin D with stroke and six historic Cyrillic variants are overridden with
// Serbian Latin letters without diacritics.
//
// Build and run (needs libicu-dev; the build of the program never does):
//   g++ -std=c++17 -O2 tools/make_folding_table.cpp -o /tmp/make_folding_table $(pkg-config --cflags --libs icu-uc)
//   /tmp/make_folding_table > search/FoldingTable.cpp

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
struct Override
{
    UChar32 codePoint;
    const char* replacement;
};

// Capital and small letter of the Serbian Cyrillic alphabet, then Đ đ,
// then the historic variant forms of small Cyrillic letters.
const Override overrides[] = {
    { 0x0410, "a" },  { 0x0430, "a" },  { 0x0411, "b" },  { 0x0431, "b" },  { 0x0412, "v" },  { 0x0432, "v" },
    { 0x0413, "g" },  { 0x0433, "g" },  { 0x0414, "d" },  { 0x0434, "d" },  { 0x0402, "dj" }, { 0x0452, "dj" },
    { 0x0415, "e" },  { 0x0435, "e" },  { 0x0416, "z" },  { 0x0436, "z" },  { 0x0417, "z" },  { 0x0437, "z" },
    { 0x0418, "i" },  { 0x0438, "i" },  { 0x0408, "j" },  { 0x0458, "j" },  { 0x041A, "k" },  { 0x043A, "k" },
    { 0x041B, "l" },  { 0x043B, "l" },  { 0x0409, "lj" }, { 0x0459, "lj" }, { 0x041C, "m" },  { 0x043C, "m" },
    { 0x041D, "n" },  { 0x043D, "n" },  { 0x040A, "nj" }, { 0x045A, "nj" }, { 0x041E, "o" },  { 0x043E, "o" },
    { 0x041F, "p" },  { 0x043F, "p" },  { 0x0420, "r" },  { 0x0440, "r" },  { 0x0421, "s" },  { 0x0441, "s" },
    { 0x0422, "t" },  { 0x0442, "t" },  { 0x040B, "c" },  { 0x045B, "c" },  { 0x0423, "u" },  { 0x0443, "u" },
    { 0x0424, "f" },  { 0x0444, "f" },  { 0x0425, "h" },  { 0x0445, "h" },  { 0x0426, "c" },  { 0x0446, "c" },
    { 0x0427, "c" },  { 0x0447, "c" },  { 0x040F, "dz" }, { 0x045F, "dz" }, { 0x0428, "s" },  { 0x0448, "s" },
    { 0x0110, "dj" }, { 0x0111, "dj" }, { 0x1C80, "v" },  { 0x1C81, "d" },  { 0x1C82, "o" },  { 0x1C83, "s" },
    { 0x1C84, "t" },  { 0x1C85, "t" },
};

void fail (const char* what, UErrorCode error)
{
    std::fprintf (stderr, "%s failed: %s\n", what, u_errorName (error));
    std::exit (1);
}

bool assignedByUnicode151 (UChar32 c)
{
    UVersionInfo age;
    u_charAge (c, age);

    if (age[0] == 0 && age[1] == 0 && age[2] == 0 && age[3] == 0)
        return false;

    return age[0] < 15 || (age[0] == 15 && age[1] <= 1);
}

std::u16string toUtf16 (UChar32 c)
{
    std::u16string s;
    if (U_IS_BMP (c))
    {
        s.push_back ((char16_t) c);
    }
    else
    {
        s.push_back ((char16_t) U16_LEAD (c));
        s.push_back ((char16_t) U16_TRAIL (c));
    }
    return s;
}

std::vector<UChar32> codePointsOf (const std::u16string& s)
{
    std::vector<UChar32> result;
    for (int32_t i = 0; i < (int32_t) s.size();)
    {
        UChar32 c;
        U16_NEXT (s.data(), i, (int32_t) s.size(), c);
        result.push_back (c);
    }
    return result;
}

std::u16string foldCase (const std::u16string& s)
{
    UErrorCode error = U_ZERO_ERROR;
    UChar buffer[64];
    auto length = u_strFoldCase (buffer, 64, (const UChar*) s.data(), (int32_t) s.size(), U_FOLD_CASE_DEFAULT, &error);
    if (U_FAILURE (error))
        fail ("u_strFoldCase", error);
    return std::u16string ((const char16_t*) buffer, (size_t) length);
}

std::u16string decompose (const std::u16string& s)
{
    UErrorCode error = U_ZERO_ERROR;
    auto* nfkd = unorm2_getNFKDInstance (&error);
    if (U_FAILURE (error))
        fail ("unorm2_getNFKDInstance", error);

    UChar buffer[128];
    auto length = unorm2_normalize (nfkd, (const UChar*) s.data(), (int32_t) s.size(), buffer, 128, &error);
    if (U_FAILURE (error))
        fail ("unorm2_normalize", error);
    return std::u16string ((const char16_t*) buffer, (size_t) length);
}

std::string toUtf8 (const std::vector<UChar32>& codePoints)
{
    std::string out;
    for (auto c : codePoints)
    {
        if (c < 0x80)
        {
            out.push_back ((char) c);
        }
        else if (c < 0x800)
        {
            out.push_back ((char) (0xC0 | (c >> 6)));
            out.push_back ((char) (0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back ((char) (0xE0 | (c >> 12)));
            out.push_back ((char) (0x80 | ((c >> 6) & 0x3F)));
            out.push_back ((char) (0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back ((char) (0xF0 | (c >> 18)));
            out.push_back ((char) (0x80 | ((c >> 12) & 0x3F)));
            out.push_back ((char) (0x80 | ((c >> 6) & 0x3F)));
            out.push_back ((char) (0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Octal escapes are used for everything but plain printable ASCII: they stop
// after three digits, so a following digit never joins the escape.
std::string cLiteral (const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char b : bytes)
    {
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?')
        {
            out.push_back ((char) b);
        }
        else
        {
            char escape[8];
            std::snprintf (escape, sizeof (escape), "\\%03o", b);
            out += escape;
        }
    }
    return out + "\"";
}
} // namespace

int main()
{
    std::map<UChar32, std::string> table;
    int ruleEntries = 0;

    for (UChar32 c = 0xA0; c <= 0x10FFFF; ++c)
    {
        if (U_IS_SURROGATE (c) || ! assignedByUnicode151 (c))
            continue;

        auto decomposed = codePointsOf (decompose (foldCase (toUtf16 (c))));
        std::vector<UChar32> kept;
        for (auto d : decomposed)
            if (u_getCombiningClass (d) == 0)
                kept.push_back (d);

        if (kept.size() == 1 && kept.front() == c)
            continue;

        table[c] = toUtf8 (kept);
        ++ruleEntries;
    }

    int addedByOverrides = 0;
    for (const auto& o : overrides)
    {
        if (table.find (o.codePoint) == table.end())
            ++addedByOverrides;
        table[o.codePoint] = o.replacement;
    }

    int empty = 0;
    for (const auto& entry : table)
        if (entry.second.empty())
            ++empty;

    std::fprintf (stderr,
                  "Unicode %s: %d rule entries, %d added by overrides, %d in all, %d empty, first U+%04X, last U+%04X\n",
                  U_UNICODE_VERSION, ruleEntries, addedByOverrides, (int) table.size(), empty,
                  (unsigned) table.begin()->first, (unsigned) table.rbegin()->first);

    std::printf ("// Generated by tools/make_folding_table.cpp; do not edit by hand.\n");
    std::printf ("// %d entries: %d from the folding rule, %d more from the Serbian overrides.\n\n",
                 (int) table.size(), ruleEntries, addedByOverrides);
    std::printf ("#include \"search/FoldingTable.h\"\n\nnamespace suvel\n{\n");
    std::printf ("const FoldingEntry foldingTable[] = {\n");
    for (const auto& entry : table)
        std::printf ("    { 0x%04X, %s },\n", (unsigned) entry.first, cLiteral (entry.second).c_str());
    std::printf ("};\n\nconst int foldingTableSize = (int) (sizeof (foldingTable) / sizeof (foldingTable[0]));\n");
    std::printf ("} // namespace suvel\n");
    return 0;
}
