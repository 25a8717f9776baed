#!/usr/bin/env python3
"""Compares two folders of renders (tools/render: suvel_render_presets) file by file.

    tools/compare_renders.py [--tolerance-db LEVEL] <before folder> <after folder>

For every WAV file in both folders: bit-identical samples or not, and for the files that differ the
largest absolute sample difference and the level of the difference in dB relative to the first
folder's signal (RMS of the difference over RMS of the signal). Files found in one folder only are
listed. Exits 0 when every common file is bit-identical (with --tolerance-db: differs by no more than
LEVEL dB, e.g. -120) and nothing is missing, 1 otherwise.
Reads 32-bit float and 16/24/32-bit integer PCM WAV files; needs nothing beyond Python 3.
"""

import array
import math
import struct
import sys
from pathlib import Path

FORMAT_PCM, FORMAT_FLOAT, FORMAT_EXTENSIBLE = 1, 3, 0xFFFE


def read_wav(path):
    """Returns (channels, rate, samples as floats interleaved, raw sample bytes)."""
    data = path.read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")

    fmt = None
    samples = None
    position = 12
    while position + 8 <= len(data):
        chunk_id, size = struct.unpack_from("<4sI", data, position)
        body = data[position + 8 : position + 8 + size]
        if chunk_id == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == FORMAT_EXTENSIBLE and len(body) >= 26:
                tag = struct.unpack_from("<H", body, 24)[0]  # first two bytes of the sub-format GUID
            fmt = (tag, channels, rate, bits)
        elif chunk_id == b"data":
            samples = body
        position += 8 + size + (size & 1)

    if fmt is None or samples is None:
        raise ValueError(f"{path}: no format or no data")

    def little_endian(typecode, size):
        values = array.array(typecode)
        values.frombytes(samples[: len(samples) // size * size])
        if sys.byteorder != "little":
            values.byteswap()
        return values

    tag, channels, rate, bits = fmt
    if tag == FORMAT_FLOAT and bits == 32:
        values = little_endian("f", 4)
    elif tag == FORMAT_PCM and bits in (16, 32):
        values = little_endian("h" if bits == 16 else "i", bits // 8)
        scale = 1.0 / (1 << (bits - 1))
        values = array.array("d", (v * scale for v in values))
    elif tag == FORMAT_PCM and bits == 24:
        count = len(samples) // 3
        scale = 1.0 / (1 << 23)
        values = array.array("d", (int.from_bytes(samples[3 * k : 3 * k + 3], "little", signed=True) * scale
                                   for k in range(count)))
    else:
        raise ValueError(f"{path}: unsupported sample format {tag} with {bits} bits")

    return channels, rate, values, samples


def compare(before, after):
    """Returns (identical, largest difference, difference level in dB relative to the signal)."""
    channels_a, rate_a, a, raw_a = read_wav(before)
    channels_b, rate_b, b, raw_b = read_wav(after)
    if (channels_a, rate_a) != (channels_b, rate_b) or len(a) != len(b):
        raise ValueError(f"{after.name}: the two renders differ in channels, rate or length")

    if raw_a == raw_b:
        return True, 0.0, -math.inf

    largest = 0.0
    signal = 0.0
    difference = 0.0
    for x, y in zip(a, b):
        d = y - x
        if d < 0.0:
            d = -d
        if d > largest:
            largest = d
        signal += x * x
        difference += d * d

    if difference == 0.0:  # equal values with different bits, such as -0 against +0
        return False, 0.0, -math.inf
    level = 10.0 * math.log10(difference / signal) if signal > 0.0 else math.inf
    return False, largest, level


def main(argv):
    tolerance = None
    if len(argv) == 5 and argv[1] == "--tolerance-db":
        try:
            tolerance = float(argv[2])
        except ValueError:
            tolerance = math.nan
        argv = argv[:1] + argv[3:]
    if len(argv) != 3 or (tolerance is not None and math.isnan(tolerance)):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2

    before, after = Path(argv[1]), Path(argv[2])
    names_a = {p.name for p in before.glob("*.wav")}
    names_b = {p.name for p in after.glob("*.wav")}
    common = sorted(names_a & names_b)
    missing = sorted(names_a ^ names_b)

    identical = 0
    worst_level = -math.inf
    worst_difference = 0.0
    for name in common:
        same, largest, level = compare(before / name, after / name)
        if same:
            identical += 1
            continue
        worst_difference = max(worst_difference, largest)
        worst_level = max(worst_level, level)
        print(f"{name}: max |difference| {largest:.3g}, difference level {level:.1f} dB")

    for name in missing:
        print(f"{name}: only in {before if name in names_a else after}")

    print(f"{identical} of {len(common)} renders bit-identical", end="")
    if identical < len(common):
        print(f"; largest difference {worst_difference:.3g}, loudest difference {worst_level:.1f} dB"
              " relative to the signal", end="")
    print(f"; {len(missing)} files in one folder only" if missing else "")
    within = identical == len(common) or (tolerance is not None and worst_level <= tolerance)
    return 0 if within and not missing else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
