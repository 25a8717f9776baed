/*
 * Tests the guarded file reading: readRegularFile refuses special files and files over a byte
 * limit and clears its output on refusal, RegularFileInputStream stops at its limit, parseJsonFile
 * accepts only well-formed text encodings, and describeFileRead turns each result into a message.
 * Each test works inside a folder with a non-ASCII name in a temporary folder; SetUp creates it,
 * and only after that can write() place files in it.
 */
#include "base/files/FileReading.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

#include <string>

namespace
{
using suvel::FileRead;

class RegularFileReading : public ::testing::Test
{
protected:
    // Every test writes below files(), so the folder must exist first; a failed creation stops the
    // test before anything is read.
    void SetUp() override { ASSERT_TRUE (files().createDirectory().wasOk()); }

    juce::File write (const juce::String& name, const std::string& bytes) const
    {
        auto file = files().getChildFile (name);
        // Empty content goes through create() so the file still exists with zero bytes; a failure
        // is flagged, but the file is returned either way.
        EXPECT_TRUE (bytes.empty() ? file.create().wasOk() : file.replaceWithData (bytes.data(), bytes.size()));
        return file;
    }

    /** A folder whose name is not ASCII: every system's calls must take any name. */
    juce::File files() const { return folder.getFile().getChildFile (juce::CharPointer_UTF8 ("Zvu\xc4\x8dno \xe2\x99\xab \xe9\x9f\xb3")); }

    suvel::test::TemporaryFolder folder;
};
} // namespace

TEST_F (RegularFileReading, RefusesEverythingButRegularFilesAtOnce)
{
    for (const auto& special : suvel::test::specialFiles)
    {
        // Spaces in the kind's name become dashes, e.g. "a b" gives "a-b".
        const auto file = files().getChildFile (juce::String (special.name).replaceCharacter (' ', '-'));
        const suvel::test::PlacedSpecialFile placed (special.kind, file);
        // Kinds this system cannot make are skipped rather than failed.
        if (! suvel::test::specialFileMade (special, placed.problem))
            continue;

        // The output starts with 9 bytes, so the check below proves that a refusal clears it
        // instead of leaving it as it was.
        juce::MemoryBlock bytes ("left over", 9);

        EXPECT_EQ (suvel::readRegularFile (file, 1024, bytes), special.whenRead) << special.name;
        EXPECT_TRUE (bytes.isEmpty()) << special.name;
    }
}

TEST_F (RegularFileReading, ReadsAtMostTheLimitOfARegularFile)
{
    const auto file = write ("ten.json", "0123456789");
    juce::MemoryBlock bytes;

    // The limit is inclusive: the 10-byte file passes with limit 10 and is tooLarge with limit 9,
    // which also leaves the output empty.
    EXPECT_EQ (suvel::readRegularFile (file, 10, bytes), FileRead::ok);
    EXPECT_EQ (bytes.toString(), "0123456789");
    EXPECT_EQ (suvel::readRegularFile (file, 9, bytes), FileRead::tooLarge);
    EXPECT_TRUE (bytes.isEmpty());
    EXPECT_EQ (suvel::readRegularFile (files().getChildFile ("absent.json"), 10, bytes), FileRead::missing);
    // A path below a regular file counts as missing, not as failed.
    EXPECT_EQ (suvel::readRegularFile (file.getChildFile ("below-a-file.json"), 10, bytes), FileRead::missing);
    EXPECT_EQ (suvel::readRegularFile (write ("empty.json", ""), 10, bytes), FileRead::ok);
    EXPECT_TRUE (bytes.isEmpty());

    // A link to a regular file is read like the file.
    const auto link = files().getChildFile ("link.json");
    // Links are only checked where the system lets the test make one.
    if (suvel::test::symbolicLinkMade (suvel::test::makeSymbolicLink (link, file)))
    {
        EXPECT_EQ (suvel::readRegularFile (link, 10, bytes), FileRead::ok);
        EXPECT_EQ (bytes.toString(), "0123456789");
    }

    // The stream ends at its limit whatever the file holds beyond it.
    suvel::RegularFileInputStream in (file, 4);
    char piece[16] = {};
    // Only 4 of the 16 bytes asked for arrive, and the next read gives 0.
    EXPECT_EQ (in.read (piece, (int) sizeof (piece)), 4);
    EXPECT_EQ (in.read (piece, (int) sizeof (piece)), 0);
    EXPECT_TRUE (in.isExhausted());
    EXPECT_EQ (std::string (piece, 4), "0123");
}

TEST_F (RegularFileReading, JsonFilesMustBeStrictUtf8)
{
    struct Case { const char* what; std::string bytes; bool isJson; };
    // UTF-8 passes with or without its mark; UTF-16 in either byte order passes only after its
    // mark and when whole (no lone surrogate, no odd byte); UTF-32 and empty input fail. Strings
    // with zero bytes inside are built with an explicit length.
    const Case cases[] = {
        { "plain", "{\"a\": \"\xc4\x8d\"}", true },
        { "after a byte-order mark", "\xef\xbb\xbf{\"a\": 1}", true },
        { "overlong solidus", "{\"a\": \"\xc0\xaf\"}", false },
        { "encoded surrogate", "{\"a\": \"\xed\xa0\x80\"}", false },
        { "above U+10FFFF", "{\"a\": \"\xf4\x90\x80\x80\"}", false },
        { "truncated at the end", "{\"a\": 1}\xe2\x82", false },
        { "Windows-1252", "{\"a\": \"caf\xe9\"}", false },
        { "UTF-16 LE after its mark", std::string ("\xff\xfe{\0\"\0a\0\"\0:\0 \0\"\0\x0d\x01\x3c\xd8\xb8\xdf\"\0}\0", 26), true },
        { "UTF-16 BE after its mark", std::string ("\xfe\xff\0{\0\"\0a\0\"\0:\0 \0\"\x01\x0d\xd8\x3c\xdf\xb8\0\"\0}", 26), true },
        { "UTF-16 LE with a lone surrogate", std::string ("\xff\xfe{\0\"\0a\0\"\0:\0\"\0\x3c\xd8\"\0}\0", 20), false },
        { "UTF-16 BE with an odd byte", std::string ("\xfe\xff\0{\0}\0", 7), false },
        { "UTF-16 LE without a mark", std::string ("{\0}\0", 4), false },
        { "UTF-16 BE without a mark", std::string ("\0{\0}", 4), false },
        { "UTF-32 LE after its mark", std::string ("\xff\xfe\0\0{\0\0\0}\0\0\0", 12), false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        const juce::MemoryBlock bytes (c.bytes.data(), c.bytes.size());
        // Only whether the result is an object is checked, not its contents.
        EXPECT_EQ (suvel::parseJsonFile (bytes).isObject(), c.isJson) << c.what;
    }
}

TEST_F (RegularFileReading, EachReadFailureHasItsMessage)
{
    struct Case { FileRead result; bool isFolder; juce::int64 limit; const char* message; };
    // The limit appears in the largest unit that divides it exactly: 64 << 20 bytes gives 64 MiB,
    // 1536 × 1024 gives 1536 KiB rather than a fraction of a MiB, 1000 stays in bytes, and 1 takes
    // the singular "byte". isFolder only matters for notRegular.
    const Case cases[] = {
        { FileRead::ok, false, 10, "" },
        { FileRead::missing, false, 10, "The preset does not exist" },
        { FileRead::notRegular, true, 10, "The preset is a folder" },
        { FileRead::notRegular, false, 10, "The preset is not a regular file" },
        { FileRead::failed, false, 10, "The preset could not be read" },
        { FileRead::tooLarge, false, juce::int64 (64) << 20, "The preset is larger than 64 MiB" },
        { FileRead::tooLarge, false, 10485760, "The preset is larger than 10 MiB" },
        { FileRead::tooLarge, false, 1536 * 1024, "The preset is larger than 1536 KiB" },
        { FileRead::tooLarge, false, 1000, "The preset is larger than 1000 bytes" },
        { FileRead::tooLarge, false, 1, "The preset is larger than 1 byte" },
    };

    // Each message begins with the subject that is passed in, here "The preset".
    for (const auto& c : cases)
        EXPECT_EQ (suvel::describeFileRead (c.result, "The preset", c.isFolder, c.limit), c.message)
            << (int) c.result << ", limit " << c.limit;
}
