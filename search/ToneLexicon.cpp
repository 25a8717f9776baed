/*
 * Returns the embedded tone lexicon bytes decoded as UTF-8 text.
 */
#include "search/ToneLexicon.h"

#include "SuvelBinaryData.h"

namespace suvel
{
juce::String loadToneLexiconText()
{
    return juce::String::fromUTF8 (SuvelBinary::tone_lexicon_json, SuvelBinary::tone_lexicon_jsonSize);
}
} // namespace suvel
