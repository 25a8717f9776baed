/*
 * Checks that searchStatusMessage turns a search result's status, tier and understood concepts
 * into one user-facing message.
 */
#include "editor/prompt/SearchStatusMessage.h"

#include <gtest/gtest.h>

namespace
{
using namespace suvel;

TEST (SearchStatusMessageTest, NamesTheOutcomeAndWhatWasUnderstood)
{
    struct Row { const char* status; const char* tier; juce::StringArray concepts; const char* expected; };
    // Concepts lose a trailing plus, a trailing minus becomes "less", and underscores become
    // spaces, so "high_gain-" reads "less high gain"; Clarification leaves out the Understood line
    // even when concepts are present.
    const Row rows[] = {
        { "Results", "Strong", {}, "Strong matches. Select a preset to hear it." },
        { "LowConfidence", "Exploratory", { "warm+", "high_gain-" },
          "Exploratory matches. Select a preset to hear it.\nUnderstood: warm, less high gain." },
        { "NoMatch", "", { "clean+" }, "No preset matches all of these requirements.\nUnderstood: clean." },
        { "Clarification", "", { "clean+" }, "Please clarify the sound. Conflicting or unsupported description." },
        { "Invalid", "", {}, "Use 500 characters or fewer and at most four line breaks." },
        { "Empty", "", {}, "Describe a sound to begin." },
    };
    for (const auto& row : rows)
    {
        SearchResult result;
        result.status = row.status;
        result.tier = row.tier;
        result.intent.concepts = row.concepts;
        EXPECT_EQ (searchStatusMessage (result), row.expected) << row.status;
    }
}
} // namespace
