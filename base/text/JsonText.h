#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace suvel
{

/** The JSON text of a value as the library files hold it: UTF-8 without \u escapes for
    non-ASCII characters, "\n" line breaks, two-space indentation in the multi-line form,
    doubles with at most 15 decimal places and non-finite numbers as null. No final newline.
    The framework's own writer uses CR LF and ignores the decimal limit, hence this one. */
std::string toJsonText (const juce::var& value, bool allOnOneLine);

/** Parses JSON text whose top level is an object or an array (the framework's parser).
    Gives void for text that does not parse, for text that is not well-formed UTF-8, and for
    nesting deeper than maxJsonDepth, which the recursive parser could not survive on a small
    thread stack. */
juce::var parseJsonText (const juce::String& text);

/** A deep copy made by writing the value as multi-line text and parsing it back, so the
    copy holds exactly what a file written from it would hold. */
juce::var copyThroughJsonText (const juce::var& value);

constexpr int maxJsonDepth = 256;

} // namespace suvel
