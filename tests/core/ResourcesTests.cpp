/*
 * Checks the resource lookup that sits in front of the generated SuvelBinary data, and the shared
 * set of decoded page images. The lookup tests compare the wrapper getNamedResource with
 * SuvelBinary's own functions. The wrapper must answer only for names listed in
 * resourceIdentifiers, which follow from resourceFileNames, and must zero the size whenever it
 * refuses. The PageImages tests check which slots of getPageImages hold pictures and at what size.
 * They also check that every holder gets one shared set, and that a later call after the last
 * shared_ptr is gone builds a new set with the same pixels.
 */
#include "core/Resources.h"

#include <SuvelBinaryData.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace suvel;

namespace
{
    bool endsWith (const char* text, const char* suffix)
    {
        // Compares the last strlen(suffix) bytes, and a suffix longer than the text gives false
        // before any pointer arithmetic; for example "a.png" (5) with ".png" (4) compares from
        // offset 1.
        const auto a = std::strlen (text), b = std::strlen (suffix);
        return a >= b && std::strcmp (text + a - b, suffix) == 0;
    }
} // namespace

TEST (Resources, LookupRejectsEverythingButAnExactIdentifier)
{
    // Same 31-multiplier string hash as "parameter_registry_json" ('o' + 1, 'n' - 31), which a
    // lookup by hash alone would accept.
    const char* const hashTwinOfRegistry = "parameter_registry_jspO";
    int twinSize = 0;
    // The generated lookup does return data for the twin, so the rejection below shows the wrapper
    // compares the whole name and not only its hash.
    EXPECT_NE (SuvelBinary::getNamedResource (hashTwinOfRegistry, twinSize), nullptr);

    // Covers null, empty, wrong case, a file name in place of the identifier, a trailing space,
    // the hyphenated file name, and a name with the hyphens dropped but no extension part.
    const char* const rejected[] = { nullptr, "", "PARAMETER_REGISTRY_JSON", "parameter_registry.json",
                                     "parameter_registry_json ", "suvel-amp-1.png", "suvelamp1",
                                     hashTwinOfRegistry };
    for (const auto* name : rejected)
    {
        // Starts non-zero, so the check below shows a refused lookup writes 0 into size instead of
        // leaving it alone.
        int size = 12345;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << (name != nullptr ? name : "(null)");
        EXPECT_EQ (size, 0) << (name != nullptr ? name : "(null)");
    }
}

TEST (Resources, IdentifiersFollowFromTheFileNames)
{
    std::set<std::string> identifiers, fileNames;
    for (int i = 0; i < resourceCount; ++i)
    {
        // The dot before the extension becomes an underscore and hyphens are dropped.
        std::string expected;
        const std::string fileName = resourceFileNames[i];
        // rfind takes the last dot, so only the extension's dot becomes an underscore, and with no
        // dot npos never equals k; for example "suvel-amp-1.png" gives "suvelamp1_png".
        const auto dot = fileName.rfind ('.');
        for (size_t k = 0; k < fileName.size(); ++k)
        {
            if (k == dot)
                expected += '_';
            else if (fileName[k] != '-')
                expected += fileName[k];
        }

        EXPECT_EQ (expected, resourceIdentifiers[i]);
        identifiers.insert (resourceIdentifiers[i]);
        fileNames.insert (fileName);
    }

    // The sets collapse duplicates, so equal sizes show that no two entries share an identifier or
    // a file name.
    EXPECT_EQ (identifiers.size(), (size_t) resourceCount);
    EXPECT_EQ (fileNames.size(), (size_t) resourceCount);
    // Pins these two entries' names exactly as they stand in the table.
    EXPECT_STREQ (resourceFileNames[8], "suvel-intput.png");
    EXPECT_STREQ (resourceFileNames[10], "suvel-otuput.png");
}

TEST (Resources, EveryIdentifierGivesItsEmbeddedFile)
{
    int embedded = 0;
    for (int i = 0; i < resourceCount; ++i)
    {
        const auto* identifier = resourceIdentifiers[i];
        SCOPED_TRACE (identifier);

        // Starts at -1, so a lookup that left size untouched would fail the comparison with the
        // generated size.
        int size = -1;
        const char* data = getNamedResource (identifier, size);
        // Only an embedded resource has an original filename, so a null here ends the test before
        // this entry's data is used.
        const auto* original = SuvelBinary::getNamedResourceOriginalFilename (identifier);

        ASSERT_NE (original, nullptr) << "not embedded";
        ++embedded;
        EXPECT_STREQ (original, resourceFileNames[i]);

        int generatedSize = 0;
        // The wrapper must hand back the very pointer the generated lookup gives.
        EXPECT_EQ (data, SuvelBinary::getNamedResource (identifier, generatedSize));
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (size, generatedSize);
        // More than 8 bytes are needed before the 8-byte PNG signature comparison below.
        ASSERT_GT (size, 8);

        if (endsWith (resourceFileNames[i], ".png"))
        {
            // Every .png must begin with the standard 8-byte PNG file signature.
            EXPECT_EQ (std::memcmp (data, "\x89PNG\r\n\x1a\n", 8), 0);
        }
        else
        {
            // Every other resource must parse as JSON with an object or array at the top level;
            // text that fails to parse gives a void var and fails the check.
            const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (data, size));
            EXPECT_TRUE (parsed.isObject() || parsed.isArray());
        }
    }

    EXPECT_EQ (embedded, resourceCount);

    int registrySize = 0;
    EXPECT_EQ (getNamedResource ("parameter_registry_json", registrySize), SuvelBinary::parameter_registry_json);
    EXPECT_EQ (registrySize, 43470);
}

TEST (PageImages, SlotsHoldTheirPicturesAtTheirSizes)
{
    struct Slot
    {
        int width, height;
    };
    // Zero size: the slot stays empty.
    const Slot expected[pageImageCount] = { { 1672, 941 }, { 1672, 941 }, { 1672, 941 }, { 1672, 941 },
                                            { 1672, 941 }, { 0, 0 },      { 1891, 831 }, { 0, 0 },
                                            { 1672, 941 }, { 0, 0 },      { 0, 0 },      { 2163, 727 },
                                            { 2197, 716 }, { 2172, 724 } };

    const auto images = getPageImages();
    ASSERT_NE (images, nullptr);

    for (int slot = 0; slot < pageImageCount; ++slot)
    {
        SCOPED_TRACE (slot);
        // Slots are read by position; a slot whose expected width is 0 must hold a null Image and
        // is not measured.
        const auto& image = (*images)[(size_t) slot];
        if (expected[slot].width == 0)
        {
            EXPECT_TRUE (image.isNull());
            continue;
        }

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), expected[slot].width);
        EXPECT_EQ (image.getHeight(), expected[slot].height);
    }

    // The word mark is drawn over the header band, so its surroundings must be transparent.
    const auto& wordMark = (*images)[13];
    // Point (5, 5) lies in the surround, which must be fully transparent, while slot 1 must carry
    // no alpha channel at all.
    EXPECT_TRUE (wordMark.hasAlphaChannel());
    EXPECT_EQ (wordMark.getPixelAt (5, 5).getAlpha(), 0);
    EXPECT_FALSE ((*images)[1].hasAlphaChannel());
}

TEST (PageImages, HoldersShareOneSetUntilTheLastLetsGo)
{
    auto first = getPageImages();
    auto second = getPageImages();
    ASSERT_NE (first, nullptr);
    // Two calls made while the first result is still held must give the same object.
    EXPECT_EQ (first.get(), second.get());

    // One editor closes; the other keeps its pictures.
    std::weak_ptr<PageImages> watch = first;
    // The pixel address is recorded so the test can show that dropping one holder neither frees
    // nor rebuilds the set.
    const auto* pixels = (*second)[0].getPixelData();
    first.reset();
    // The weak_ptr watches the set itself, which stays alive while second still holds it.
    EXPECT_FALSE (watch.expired());
    EXPECT_TRUE ((*second)[0].isValid());
    EXPECT_EQ ((*second)[0].getPixelData(), pixels);

    // A handle copied out of the set keeps its own pixels but not the set.
    const juce::Image keptCopy = (*second)[0];
    second.reset();
    // Only keptCopy remains, and it does not hold the set, so the weak_ptr expires.
    EXPECT_TRUE (watch.expired());

    // With no holder left, a new call yields a fresh set: its pixel memory differs from
    // keptCopy's, while the bounds and the pixels at three points, up to the 1671, 940 corner,
    // match.
    const auto fresh = getPageImages();
    ASSERT_NE (fresh, nullptr);
    const auto& decoded = (*fresh)[0];
    ASSERT_TRUE (decoded.isValid());
    EXPECT_NE (decoded.getPixelData(), keptCopy.getPixelData());
    EXPECT_EQ (decoded.getBounds(), keptCopy.getBounds());
    for (const auto& [x, y] : { std::pair { 0, 0 }, { 800, 400 }, { 1671, 940 } })
        EXPECT_EQ (decoded.getPixelAt (x, y), keptCopy.getPixelAt (x, y));
}
