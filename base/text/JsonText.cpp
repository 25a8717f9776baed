/*
 * Writes a juce::var as JSON text in one fixed layout and reads such text back behind two guards.
 * appendValue recurses through arrays and objects, passing strings to appendString and doubles to
 * appendNumber, while appendItemStart places separators and indentation for either layout. Parsing
 * checks the bytes with isWellFormedUtf8 and the bracket depth with nestingWithinLimit before the
 * framework's parser runs. copyThroughJsonText chains the writer and the parser.
 */
#include "base/text/JsonText.h"

#include "base/text/Utf8Text.h"

#include <charconv>
#include <cmath>

namespace suvel
{
namespace
{
constexpr int maxDecimalPlaces = 15;

void appendNumber (std::string& out, double value)
{
    // Infinities and NaN have no JSON number form, so they become null.
    if (! std::isfinite (value))
    {
        out += "null";
        return;
    }

    // Catches -0.0 too, since it compares equal to 0.0, so zero is never written with a sign.
    if (value == 0.0)
    {
        out += "0.0";
        return;
    }

    char buffer[64];
    auto written = std::to_chars (buffer, buffer + sizeof (buffer), value);
    std::string text (buffer, written.ptr);

    if (text.find_first_of ("eE") == std::string::npos)
    {
        const auto point = text.find ('.');

        // Exponent forms are kept as written. Past 15 decimals the value is rewritten with exactly
        // 15 and its trailing zeros dropped: 0.30000000000000004 becomes 0.300000000000000, then
        // 0.3.
        if (point != std::string::npos && text.size() - point - 1 > (size_t) maxDecimalPlaces)
        {
            written = std::to_chars (buffer, buffer + sizeof (buffer), value,
                                     std::chars_format::fixed, maxDecimalPlaces);
            text.assign (buffer, written.ptr);

            while (text.back() == '0')
                text.pop_back();

            // Fixed notation always has a point, so stripping stops there; 2.0000000000000004 ends
            // as 2. and gets its 0 back.
            if (text.back() == '.')
                text += '0';
        }
        else if (point == std::string::npos)
        {
            text += ".0"; // keeps it a double when read back
        }
    }

    out += text;
}

void appendEscapedUnit (std::string& out, juce::juce_wchar unit)
{
    static const char* hex = "0123456789abcdef";
    out += "\\u";

    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(unit >> shift) & 0xf];
}

void appendString (std::string& out, const juce::String& text)
{
    out += '"';

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        switch (c)
        {
            case '"':  out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b";  break;
            case '\f': out += "\\f";  break;
            case '\n': out += "\\n";  break;
            case '\r': out += "\\r";  break;
            case '\t': out += "\\t";  break;

            default:
                if (c < 0x20 || (c >= 0xd800 && c <= 0xdfff))
                {
                    // control characters, and lone surrogates that have no UTF-8 form
                    appendEscapedUnit (out, c);
                }
                else
                {
                    // Values beyond U+10FFFF become U+FFFD, so every other character is copied as
                    // its own UTF-8 bytes rather than as an escape.
                    const auto code = c > 0x10ffff ? (juce::juce_wchar) 0xfffd : c;
                    char utf8[8] = {};
                    juce::CharPointer_UTF8 dest (utf8);
                    dest.write (code);
                    out.append (utf8, juce::CharPointer_UTF8::getBytesRequiredFor (code));
                }
                break;
        }
    }

    out += '"';
}

void appendIndent (std::string& out, int spaces)
{
    out.append ((size_t) spaces, ' ');
}

// The separator before item i of an array or object, and its indentation on its own line.
void appendItemStart (std::string& out, int i, int itemIndent, bool oneLine)
{
    if (oneLine)
    {
        if (i > 0)
            out += ", ";

        return;
    }

    out += i > 0 ? ",\n" : "\n";
    appendIndent (out, itemIndent);
}

// Tests the kinds in order and writes the first that matches; nested items are indented two spaces
// deeper than their bracket.
void appendValue (std::string& out, const juce::var& value, int indent, bool oneLine)
{
    constexpr int indentSize = 2;

    if (value.isString())
    {
        appendString (out, value.toString());
    }
    else if (value.isBool())
    {
        out += (bool) value ? "true" : "false";
    }
    else if (value.isInt())
    {
        // Integers get no point, so they read back as integers, unlike the doubles from
        // appendNumber.
        out += std::to_string ((int) value);
    }
    else if (value.isInt64())
    {
        out += std::to_string ((juce::int64) value);
    }
    else if (value.isDouble())
    {
        appendNumber (out, (double) value);
    }
    else if (auto* array = value.getArray())
    {
        out += '[';

        for (int i = 0; i < array->size(); ++i)
        {
            appendItemStart (out, i, indent + indentSize, oneLine);
            appendValue (out, array->getReference (i), indent + indentSize, oneLine);
        }

        // An empty array stays [] in both layouts; a filled one closes on a new line at the
        // parent's indentation, its items two spaces further in.
        if (! oneLine && ! array->isEmpty())
        {
            out += '\n';
            appendIndent (out, indent);
        }

        out += ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        out += '{';

        for (int i = 0; i < properties.size(); ++i)
        {
            appendItemStart (out, i, indent + indentSize, oneLine);
            appendString (out, properties.getName (i).toString());
            out += ": ";
            appendValue (out, properties.getValueAt (i), indent + indentSize, oneLine);
        }

        if (! oneLine && ! properties.isEmpty())
        {
            out += '\n';
            appendIndent (out, indent);
        }

        out += '}';
    }
    else
    {
        out += "null"; // void, undefined, methods and binary data have no JSON form
    }
}

// Bracket depth as the framework's parser would reach it, strings skipped.
bool nestingWithinLimit (const juce::String& text)
{
    int depth = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        // Inside a string brackets don't count; a backslash consumes the next character, and text
        // ending right after it stops the scan, leaving the parser to reject it.
        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.getAndAdvance() == 0)
                    break;
            }
            else if (c == quote)
            {
                quote = 0;
            }

            continue;
        }

        // Either quote mark opens a string, and only the same mark closes it.
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            // Fails as soon as depth passes maxJsonDepth: with 256, at the 257th unclosed bracket.
            if (++depth > maxJsonDepth)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }

    return true;
}
} // namespace

std::string toJsonText (const juce::var& value, bool allOnOneLine)
{
    std::string out;
    appendValue (out, value, 0, allOnOneLine);
    return out;
}

juce::var parseJsonText (const juce::String& text)
{
    // Both checks run before the framework's parser sees the text; either failing gives void, as a
    // parse failure does.
    if (! isWellFormedUtf8 (text) || ! nestingWithinLimit (text))
        return {};

    juce::var result;

    if (juce::JSON::parse (text, result).failed())
        return {};

    return result;
}

juce::var copyThroughJsonText (const juce::var& value)
{
    const auto text = toJsonText (value, false);
    return parseJsonText (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

} // namespace suvel
