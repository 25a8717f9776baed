#include "core/sound/StateXml.h"

#include "base/text/Utf8Text.h"

#include <cstring>
#include <string_view>

namespace suvel
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"

// On a hexadecimal character reference that runs into the end of the text ("<a>&#x64"), the
// framework's parser steps over the terminating zero and reads on past the string.
bool endsInsideHexReference (std::string_view text)
{
    auto digits = text.size();

    while (digits > 0 && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[digits - 1]) >= 0)
        --digits;

    const auto before = text.substr (0, digits);
    return before.size() >= 3 && before[before.size() - 3] == '&' && before[before.size() - 2] == '#'
           && (before.back() == 'x' || before.back() == 'X');
}

bool safeToParse (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    // The framework's parser never finishes on some processing instructions inside elements
    // ("<l x=\"\"d=\"\"><??>>" loops for ever), and a saved state has none but its leading declaration.
    const auto body = text.startsWith ("<?xml") ? text.fromFirstOccurrenceOf ("?>", false, false) : text;
    if (body.contains ("<?"))
        return false;

    // Every element starts with a '<' that is not followed by '/', so this count bounds the
    // nesting depth whatever the document's quoting, comments or errors.
    int elements = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() == '<' && *p != '/' && ++elements > maxStateElements)
            return false;

    return true;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    // The text ends at its first zero. A string built over the whole range would keep the bytes
    // after an inner zero, unchecked, and the parser can step over a zero (endsInsideHexReference).
    const auto* bytes = static_cast<const char*> (data) + 8;
    const auto available = (size_t) juce::jmin (sizeInBytes - 8, length);
    const auto* terminator = static_cast<const char*> (std::memchr (bytes, 0, available));
    const auto textBytes = terminator != nullptr ? (size_t) (terminator - bytes) : available;

    if (textBytes == 0 || ! isWellFormedUtf8 (bytes, textBytes) || endsInsideHexReference ({ bytes, textBytes }))
        return {};

    const auto text = juce::String::fromUTF8 (bytes, (int) textBytes);

    if (! safeToParse (text))
        return {};

    return juce::parseXML (text);
}

} // namespace suvel
