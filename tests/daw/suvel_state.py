#!/usr/bin/env python3
"""Reads or changes a value in the plug-in's state as a host saved it.

    suvel_state.py get <file> <name>
    suvel_state.py set <file> <name> <value>

<file> is an Ardour session (.ardour; the VST3's state is a base-64 chunk in it) or an LV2 state file
(state.ttl; the framework's LV2 wrapper stores the state block as its own base-64 text,
"<size>.<digits>", six bits a digit, least significant first). The state block is the framework's
binary XML ("VC2!", size, text). <name> is a host parameter id ("amp.gain") or a value kept in the
state itself ("engine.oversampling"). A new value must have as many characters as the old one, so
that every size the host and the framework wrote around the block stays right."""

import base64
import re
import struct
import sys

DIGITS = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_decode(text):
    size, _, digits = text.partition(".")
    value = 0
    for i, digit in enumerate(digits):
        value |= DIGITS.index(digit) << (6 * i)
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def juce_encode(block):
    value, bits, digits = int.from_bytes(block, "little"), len(block) * 8, []
    for i in range((bits + 5) // 6):
        digits.append(DIGITS[(value >> (6 * i)) & 63])
    return f"{len(block)}." + "".join(digits)


def value_pattern(name):
    """The attribute that holds the value: a host parameter's child, or a kept value's attribute."""
    return [re.compile(r'(id="' + re.escape(name) + r'" value=")([^"]*)(")'),
            re.compile(r'(\s' + re.escape(name.replace(".", "_")) + r'=")([^"]*)(")')]


def find_value(block, name):
    text = block.decode("latin-1")
    for pattern in value_pattern(name):
        found = pattern.search(text)
        if found:
            return found
    return None


def locate(document, path):
    """(start, end, decode, encode) of the state text in the host's document."""
    if path.endswith(".ardour"):
        found = re.search(r'<chunk>([A-Za-z0-9+/=]+)</chunk>', document)
        return found.start(1), found.end(1), base64.b64decode, lambda b: base64.b64encode(b).decode()
    found = re.search(r':StateString> "([0-9]+\.[^"]*)"', document)
    return found.start(1), found.end(1), juce_decode, juce_encode


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("get", "set"):
        print(__doc__)
        return 2
    command, path, name = sys.argv[1:4]
    document = open(path, encoding="utf-8").read()
    try:
        start, end, decode, encode = locate(document, path)
    except AttributeError:
        print("no plug-in state in " + path, file=sys.stderr)
        return 1
    block = decode(document[start:end])
    xml_start = block.find(b"VC2!")
    if xml_start < 0:
        print("no binary XML state in " + path, file=sys.stderr)
        return 1
    found = find_value(block, name)
    if not found:
        print(name + " not in the state", file=sys.stderr)
        return 1
    if command == "get":
        print(found.group(2))
        return 0
    new = sys.argv[4]
    if len(new) != len(found.group(2)):
        print(f"{new} is not as long as {found.group(2)}", file=sys.stderr)
        return 1
    changed = block[:found.start(2)] + new.encode() + block[found.end(2):]
    open(path, "w", encoding="utf-8").write(document[:start] + encode(changed) + document[end:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
