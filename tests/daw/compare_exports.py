#!/usr/bin/env python3
"""Compares a host's exports with a reference export, all 32-bit float WAV files.

    compare_exports.py <reference.wav> <export.wav>...

For each export: "aligned" when its samples equal the reference's bit for bit; otherwise the offset
(in samples, negative when early) at which the two match best and the largest difference there.
Exit status 1 when any export is not aligned."""

import array
import struct
import sys


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    channels, samples, position = 0, None, 12
    while position + 8 <= len(data):
        kind, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if kind == b"fmt ":
            tag, channels = struct.unpack_from("<HH", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            if tag != 3 or bits != 32:
                raise ValueError(f"{path}: not 32-bit float samples")
        elif kind == b"data":
            samples = array.array("f")
            samples.frombytes(body[:len(body) // 4 * 4])
        position += 8 + size + (size & 1)
    if samples is None or channels == 0:
        raise ValueError(f"{path}: no samples")
    return channels, samples


def best_offset(reference, other, channels, search=256):
    """The offset (frames) of other against reference with the smallest largest difference."""
    frames = min(len(reference), len(other)) // channels
    best = (float("inf"), 0)
    for offset in range(-search, search + 1):
        worst = 0.0
        for frame in range(max(0, -offset), min(frames, frames - offset), 7):
            a = reference[(frame + offset) * channels]
            worst = max(worst, abs(a - other[frame * channels]))
            if worst >= best[0]:
                break
        if worst < best[0]:
            best = (worst, offset)
    return best[1], best[0]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    channels, reference = read_float_wav(sys.argv[1])
    if max(abs(x) for x in reference) == 0.0:
        print(f"{sys.argv[1]}: silent reference")
        return 1
    failed = 0
    for path in sys.argv[2:]:
        other_channels, other = read_float_wav(path)
        if other_channels == channels and other == reference:
            print(f"{path}: aligned")
            continue
        failed += 1
        offset, difference = best_offset(reference, other, channels)
        print(f"{path}: NOT aligned, {offset:+d} samples early at best (negative: late), largest difference there {difference:.3g}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
