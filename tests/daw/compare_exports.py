#!/usr/bin/env python3
"""Compares a host's exports with a reference export, all 32-bit float WAV files.

    compare_exports.py <reference.wav> <export.wav>...
    compare_exports.py --majority <export.wav>...
    compare_exports.py --null-test <plain.wav> <null-test.wav>

For each export: "aligned" when its samples equal the reference's bit for bit; otherwise the offset
(in samples, negative when early) at which the two match best and the largest difference there.
Exit status 1 when any export is not aligned. --majority takes for the reference the export that the
most others equal bit for bit (the first of them on a tie), and names it first ("reference: <path>"):
the host misplaces a whole export now and then, the first one too.

--null-test reads an export that hears the plain track, the plug-in's track (bypassed) and the
control's (bypassed, its polarity turned), against the plain track's export. Exit status 0 when it
equals the plain track bit for bit: the plug-in's track and the control's cancel, so both sit where the
other does, wherever the host put them. 3 when the control alone moved (the export is twice the plain
track less the plain track moved): a misplacement by the host or the framework's wrapper, not the
plug-in's. 4 when it equals the plain track moved as a whole: the plug-in's track and the control's
still cancel, but the host placed this export or the plain track's elsewhere. 1 otherwise: the
plug-in's track moved alone, or its bypassed sound is not the plain track's."""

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


def rounding_tolerance(plain):
    """How far two mixes of the same tracks may differ: the host may sum the tracks in any order."""
    return 1.0e-5 * max(abs(x) for x in plain)


def control_moved_alone(plain, export, channels, search=256):
    """The offset b (frames, non-zero; positive when early) for which export = 2 plain(t) - plain(t + b)
    within rounding, or None."""
    frames = min(len(plain), len(export)) // channels
    tolerance = rounding_tolerance(plain)
    for offset in range(-search, search + 1):
        if offset == 0:
            continue
        matches = True
        for frame in range(frames):
            moved = plain[(frame + offset) * channels] if 0 <= frame + offset < frames else 0.0
            if abs(export[frame * channels] - (2.0 * plain[frame * channels] - moved)) > tolerance:
                matches = False
                break
        if matches:
            return offset
    return None


def null_test(plain_path, path):
    channels, plain = read_float_wav(plain_path)
    export_channels, export = read_float_wav(path)
    if export_channels == channels and export == plain:
        print(f"{path}: aligned: the plug-in's bypassed track and the control's cancel")
        return 0
    if export_channels == channels:
        moved = control_moved_alone(plain, export, channels)
        if moved is not None:
            print(f"{path}: the control alone moved, {moved:+d} samples early: the host's or the framework's misplacement")
            return 3
    offset, difference = best_offset(plain, export, channels)
    if export_channels == channels and offset != 0 and difference <= rounding_tolerance(plain):
        print(f"{path}: the plug-in's bypassed track and the control's cancel, but the export as a whole sits "
              f"{offset:+d} samples early against the plain track's: the host's misplacement of one of the two")
        return 4
    print(f"{path}: NOT aligned: the plug-in's track differs from the control's; {offset:+d} samples early at best "
          f"against the plain track, largest difference there {difference:.3g}")
    return 1


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--null-test":
        return null_test(sys.argv[2], sys.argv[3])
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    paths = sys.argv[2:]
    exports = [read_float_wav(path) for path in paths]
    if sys.argv[1] == "--majority":
        agreeing = [exports.count(export) for export in exports]
        reference_path = paths[agreeing.index(max(agreeing))]
        print(f"reference: {reference_path}")
    else:
        reference_path = sys.argv[1]
    channels, reference = read_float_wav(reference_path)
    if max(abs(x) for x in reference) == 0.0:
        print(f"{reference_path}: silent reference")
        return 1
    failed = 0
    for path, (other_channels, other) in zip(paths, exports):
        if other_channels == channels and other == reference:
            print(f"{path}: aligned")
            continue
        failed += 1
        offset, difference = best_offset(reference, other, channels)
        print(f"{path}: NOT aligned, {offset:+d} samples early at best (negative: late), largest difference there {difference:.3g}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
