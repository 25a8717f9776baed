/*
 * Turns a search result into the text of the page's status label: a sentence chosen by the
 * result's status, then a line listing the concepts the description was understood to contain.
 */
#include "editor/prompt/SearchStatusMessage.h"

namespace suvel
{

const char* const describeSoundMessage = "Describe a sound to begin.";
const char* const descriptionTooLongMessage = "Use 500 characters or fewer and at most four line breaks.";

namespace
{
/** "warm+" reads "warm", "high_gain-" reads "less high gain". */
juce::String conceptLabel (const juce::String& key)
{
    auto label = key.dropLastCharacters (1).replaceCharacter ('_', ' ');
    return key.endsWithChar ('-') ? "less " + label : label;
}
} // namespace

juce::String searchStatusMessage (const SearchResult& result)
{
    const auto& status = result.status;
    juce::String message;
    // A clarification returns at once, so it never gets the Understood line.
    if (status == "Clarification")
        return "Please clarify the sound. Conflicting or unsupported description.";
    if (status == "Invalid")
        message = descriptionTooLongMessage;
    else if (status == "Empty")
        message = describeSoundMessage;
    else if (status == "NoMatch")
        message = "No preset matches all of these requirements.";
    else
        message = result.tier + " matches. Select a preset to hear it.";

    if (! result.intent.concepts.isEmpty())
    {
        juce::StringArray labels;
        for (const auto& key : result.intent.concepts)
            labels.add (conceptLabel (key));
        // Concepts "warm+" and "high_gain-" append "Understood: warm, less high gain." on a new
        // line.
        message << "\nUnderstood: " << labels.joinIntoString (", ") << ".";
    }
    return message;
}

} // namespace suvel
