/*
 * proposedPresetFile maps a preset name to a file in the user's documents folder, named by
 * fileNameFromPresetName with ".suvel.json" added. That function deletes only the characters that
 * file names refuse, and keeps the rest as given.
 */
#include "editor/library/PresetFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace suvel;

TEST (ProposedPresetFileTest, StaysOneFileInTheDocumentsFolder)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_EQ (proposedPresetFile ("Init"), documents.getChildFile ("Init.suvel.json"));

    const auto odd = proposedPresetFile ("Lead/Rhythm: \"Live\"?");
    EXPECT_EQ (odd.getParentDirectory(), documents);
    EXPECT_TRUE (odd.getFileName().endsWith (".suvel.json"));
    EXPECT_FALSE (odd.getFileName().containsAnyOf ("/\\:\"?"));
}

// Slashes, backslash, colon, quote, question mark, angle brackets, pipe, star, tab, newline and
// 0x7f are dropped without replacement. So "Lead/Rhythm: \"Live\"?" becomes "LeadRhythm Live".
// Other punctuation and leading or trailing blanks stay.
TEST (ProposedPresetFileTest, RemovesOnlyWhatFileSystemsRefuse)
{
    struct Row { const char* name; const char* file; };
    const Row rows[] = {
        { "Lead #2, Bright", "Lead #2, Bright" },
        { "Init", "Init" },
        { "Mail @ home; 50% ^up^ & (more) [x] {y} ~z' `q`=+!", "Mail @ home; 50% ^up^ & (more) [x] {y} ~z' `q`=+!" },
        { "A/B", "AB" },
        { "Back\\slash", "Backslash" },
        { "Lead/Rhythm: \"Live\"?", "LeadRhythm Live" },
        { "<Pipe|Star*>", "PipeStar" },
        { "Tab\tNew\nLine\x7f", "TabNewLine" },
        { "  Spaced  ", "  Spaced  " },
    };
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    for (const auto& row : rows)
    {
        EXPECT_EQ (fileNameFromPresetName (row.name), row.file) << row.name;
        EXPECT_EQ (proposedPresetFile (row.name), documents.getChildFile (juce::String (row.file) + ".suvel.json")) << row.name;
    }

    // Non-ASCII letters and symbols pass through unchanged.
    const juce::String cyrillic (juce::CharPointer_UTF8 ("\xd0\x9b\xd0\xb5\xd1\x82\xd0\xbe \xe2\x99\xa5 \xc4\x91"));
    EXPECT_EQ (fileNameFromPresetName (cyrillic), cyrillic) << "letters of any script and symbols stay";
}
} // namespace
