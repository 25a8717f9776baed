#pragma once

#include <juce_core/juce_core.h>

namespace suvel
{
/** Folds text so that case, diacritics, compatibility forms and Serbian
    Cyrillic or Latin script compare equal: 'Ђорђе ЧАЧАК' -> 'djordje cacak'.
    Code points without a table entry pass through; ASCII capitals are lowered. */
juce::String foldText (const juce::String& text);

/** The tokens of the folded text: words of small ASCII letters and digits, and
    the clause-ending punctuation tokens line feed, "!", ",", "." and ";". */
juce::StringArray tokenize (const juce::String& text);

/** True for a token that starts with a small ASCII letter or a digit. */
bool isWordToken (const juce::String& token);

/** A word token that is neither a stop word, a negation word nor a contrast word. */
bool isContentWord (const juce::String& token);

/** Words that negate the concepts following them in the clause. */
extern const juce::StringArray negationWords;

/** Words that end a negation. */
extern const juce::StringArray contrastWords;

/** Words that carry no meaning of their own. */
extern const juce::StringArray stopWords;
} // namespace suvel
