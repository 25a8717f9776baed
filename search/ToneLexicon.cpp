#include "search/ToneLexicon.h"

#include "BinaryData.h"

namespace suvel
{
juce::String loadToneLexiconText()
{
    return juce::String::fromUTF8 (BinaryData::tone_lexicon_json, BinaryData::tone_lexicon_jsonSize);
}
} // namespace suvel
