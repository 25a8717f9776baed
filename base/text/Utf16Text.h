#pragma once

#include <cstddef>

#include <string>

namespace suvel
{

/** Decodes UTF-16 in the given byte order (without its byte-order mark) into UTF-8, strictly:
    an even number of bytes, every high surrogate followed by a low one, no low surrogate alone.
    Returns false, with `utf8` empty, for anything else. */
bool decodeUtf16 (const char* bytes, size_t size, bool bigEndian, std::string& utf8);

} // namespace suvel
