#include "core/sound/StateXml.h"

#include "base/text/Utf8Text.h"

namespace suvel
{
namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"

// Every element starts with a '<' that is not followed by '/', so this count bounds the
// nesting depth whatever the document's quoting, comments or errors.
bool safeToParse (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return false;

    // The framework's parser never finishes on some processing instructions inside elements
    // ("<l x=\"\"d=\"\"><??>>" loops for ever), and a saved state has none but its leading declaration.
    const auto body = text.startsWith ("<?xml") ? text.fromFirstOccurrenceOf ("?>", false, false) : text;
    if (body.contains ("<?"))
        return false;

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

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));

    if (! isWellFormedUtf8 (text) || ! safeToParse (text))
        return {};

    return juce::parseXML (text);
}

} // namespace suvel
