#!/usr/bin/env python3
"""Prints a host parameter's value from the plug-in's state in an LV2 state file (state.ttl).

    suvel_state.py <state.ttl> <parameter id>

The framework's LV2 wrapper stores the state block as its own base-64 text ("<size>.<digits>",
six bits a digit, least significant first); the block is the framework's binary XML ("VC2!",
size, text)."""

import re
import struct
import sys

DIGITS = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size, _, digits = text.partition(".")
    value = 0
    for i, digit in enumerate(digits):
        value |= DIGITS.index(digit) << (6 * i)
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    turtle = open(sys.argv[1], encoding="utf-8").read()
    found = re.search(r':StateString> "([0-9]+\.[^"]*)"', turtle)
    if not found:
        print("no plug-in state in " + sys.argv[1], file=sys.stderr)
        return 1
    block = decode(found.group(1))
    if block[:4] != b"VC2!":
        print("not a binary XML state", file=sys.stderr)
        return 1
    length = struct.unpack_from("<I", block, 4)[0]
    xml = block[8:8 + length].decode("utf-8", "replace")
    value = re.search(r'id="' + re.escape(sys.argv[2]) + r'" value="([^"]*)"', xml)
    if not value:
        print(sys.argv[2] + " not in the state", file=sys.stderr)
        return 1
    print(value.group(1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
