#!/usr/bin/env python3
"""Writes the seed corpora of the impulse response and capture fuzz targets (tests/fuzz/impulse_seeds,
tests/fuzz/capture_seeds).

The impulse responses are short decays written here as WAV, AIFF and FLAC (FLAC in verbatim frames, so
no encoder is needed), with the damaged and hostile forms beside them. The captures are the example
capture files kept beside the clone (shared/captures/models, MIT licence, copied with their LICENSE)
and cuts of each at a few lengths.

Inputs that once crashed a target are kept beside these seeds as they were found (named regression_*);
this script leaves them alone."""
import math
import pathlib
import json
import shutil
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FUZZ = ROOT / "tests" / "fuzz"
# The example captures sit in shared/captures/models beside the clone (or beside the folder of worktrees).
CAPTURES = next((folder / "shared" / "captures" / "models" for folder in ROOT.parents
                 if (folder / "shared" / "captures" / "models").is_dir()), ROOT.parent / "shared" / "captures" / "models")


def decay(channels, length=96):
    """Frames of a decaying sine in [-1, 1], one value per channel."""
    return [[math.exp(-i / 16.0) * math.sin(0.3 * i + c) for c in range(channels)] for i in range(length)]


def pcm16(value):
    return max(-32768, min(32767, int(round(value * 32767))))


def chunk(name, body, big_endian=False):
    size = struct.pack(">I" if big_endian else "<I", len(body))
    return name + size + body + (b"\0" if len(body) % 2 else b"")


def wav(frames, rate=48000, floats=False, data_size=None, riff_size=None):
    channels = len(frames[0])
    if floats:
        data = b"".join(struct.pack("<%df" % channels, *frame) for frame in frames)
        fmt = struct.pack("<HHIIHH", 3, channels, rate, (rate * channels * 4) & 0xFFFFFFFF, channels * 4, 32)
    else:
        data = b"".join(struct.pack("<%dh" % channels, *map(pcm16, frame)) for frame in frames)
        fmt = struct.pack("<HHIIHH", 1, channels, rate, (rate * channels * 2) & 0xFFFFFFFF, channels * 2, 16)
    data_chunk = chunk(b"data", data)
    if data_size is not None:
        data_chunk = b"data" + struct.pack("<I", data_size) + data
    body = b"WAVE" + chunk(b"fmt ", fmt) + data_chunk
    return b"RIFF" + struct.pack("<I", len(body) if riff_size is None else riff_size) + body


def extended(rate):
    """An integer rate as the 80-bit float AIFF keeps it in."""
    exponent = rate.bit_length() - 1
    return struct.pack(">HQ", 16383 + exponent, rate << (63 - exponent))


def aiff(frames, rate=48000, frame_count=None):
    channels = len(frames[0])
    data = b"".join(struct.pack(">%dh" % channels, *map(pcm16, frame)) for frame in frames)
    count = len(frames) if frame_count is None else frame_count
    comm = struct.pack(">hIh", channels, count, 16) + extended(rate)
    body = b"AIFF" + chunk(b"COMM", comm, True) + chunk(b"SSND", struct.pack(">II", 0, 0) + data, True)
    return b"FORM" + struct.pack(">I", len(body)) + body


def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x8005) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def flac(frames, rate=48000):
    """One frame of verbatim 16-bit subframes, the block size and rate taken from the stream info."""
    channels, length = len(frames[0]), len(frames)
    bits = (rate << 44) | ((channels - 1) << 41) | (15 << 36) | length
    info = struct.pack(">HH", length, length) + b"\0" * 6 + bits.to_bytes(8, "big") + b"\0" * 16
    header = struct.pack(">HBB", 0xFFF8, 0x70, ((channels - 1) << 4) | 0x08) + b"\0" + struct.pack(">H", length - 1)
    header += bytes([crc8(header)])
    subframes = b"".join(b"\x02" + b"".join(struct.pack(">h", pcm16(frame[c])) for frame in frames)
                         for c in range(channels))
    frame = header + subframes
    frame += struct.pack(">H", crc16(frame))
    return b"fLaC" + bytes([0x80]) + len(info).to_bytes(3, "big") + info + frame


def impulse_seeds(folder):
    mono, stereo = decay(1), decay(2)
    seeds = {
        "mono.wav": wav(mono),
        "stereo.wav": wav(stereo, 44100),
        "stereo_float.wav": wav(stereo, floats=True),
        "mono.aiff": aiff(mono),
        "stereo.aiff": aiff(stereo, 96000),
        "mono.flac": flac(mono),
        "stereo.flac": flac(stereo, 44100),
        "three_channels.wav": wav(decay(3)),
        "silent.wav": wav([[0.0]] * 32),
    }
    whole = seeds["stereo.wav"]
    seeds["truncated.wav"] = whole[: len(whole) - 50]
    # Cut short with the outer size mended, so that only the data chunk claims the missing bytes.
    seeds["truncated_mended.wav"] = wav(stereo, data_size=len(stereo) * 4)[: len(whole) - 50]
    seeds["truncated_mended.wav"] = (seeds["truncated_mended.wav"][:4]
                                     + struct.pack("<I", len(whole) - 58) + seeds["truncated_mended.wav"][8:])
    seeds["huge_data_size.wav"] = wav(mono, data_size=0x7FFFFFF0)
    seeds["huge_riff_size.wav"] = wav(mono, riff_size=0xFFFFFFF0)
    seeds["huge_rate_and_size.wav"] = wav(mono, rate=0x7FFFFFFF, data_size=0xFFFFFFF0)
    seeds["huge_frame_count.aiff"] = aiff(mono, frame_count=0x7FFFFFFF)
    # Frames larger than the framework's reading buffer: a sample size of -1, and (for WAV, whose frame
    # then comes from the byte rate over the sample rate) a rate of 2 Hz at a byte rate of 1 GiB/s.
    minus_one = aiff(mono)
    seeds["sample_size_minus_one.aiff"] = minus_one[:26] + struct.pack(">h", -1) + minus_one[28:]
    gigabyte_frames = wav(mono, data_size=0xFFFFFFF0)
    seeds["gigabyte_frames.wav"] = (gigabyte_frames[:24] + struct.pack("<II", 2, 0x40000002)
                                    + gigabyte_frames[32:34] + struct.pack("<h", -1) + gigabyte_frames[36:])
    not_finite = [list(frame) for frame in stereo]
    not_finite[5][0], not_finite[9][1] = float("nan"), float("inf")
    seeds["not_finite.wav"] = wav(not_finite, floats=True)
    seeds["not_audio.txt"] = b"not an impulse response\n"
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


def small_linear(taps, bias=True):
    return {"version": "0.5.4", "architecture": "Linear", "sample_rate": 48000,
            "config": {"receptive_field": taps, "bias": bias},
            "weights": [round(0.5 ** (k + 1), 6) for k in range(taps)] + ([0.001] if bias else [])}


def small_convnet(channels, dilations, batchnorm, activation="Tanh"):
    count = channels + 1
    for block in range(len(dilations)):
        inputs = 1 if block == 0 else channels
        count += 2 * channels * inputs + (4 * channels + 1 if batchnorm else channels)
    weights = [round(0.01 * ((i * 7) % 13) - 0.06, 4) for i in range(count)]
    if batchnorm:
        # Keep each block's variance and epsilon positive, as a trained file has them.
        at = 0
        for block in range(len(dilations)):
            inputs = 1 if block == 0 else channels
            at += 2 * channels * inputs
            for i in range(at + channels, at + 2 * channels):
                weights[i] = 1.0
            weights[at + 4 * channels] = 1e-5
            at += 4 * channels + 1
    return {"version": "0.5.4", "architecture": "ConvNet", "sample_rate": 48000,
            "config": {"channels": channels, "dilations": dilations, "batchnorm": batchnorm, "activation": activation},
            "weights": weights}


def sequence(models, rate=48000):
    root = {"version": "0.7.0", "architecture": "Sequential", "config": {"models": models}, "weights": []}
    if rate:
        root["sample_rate"] = rate
    return root


def synthetic_capture_seeds():
    """Small files of the newer architectures: shapes at and past the limits, nested sequences."""
    nested = small_linear(3)
    for _ in range(4):
        nested = sequence([nested, small_linear(2, bias=False)], rate=None)
    return {
        "synthetic_linear_one_tap.nam": small_linear(1, bias=False),
        "synthetic_linear_taps.nam": small_linear(16),
        "synthetic_convnet_batchnorm.nam": small_convnet(3, [1, 2, 4], True),
        "synthetic_convnet_bias_relu.nam": small_convnet(2, [1, 8], False, {"type": "LeakyReLU", "negative_slope": 0.2}),
        "synthetic_sequence.nam": sequence([small_convnet(2, [1, 2], False), small_linear(8)]),
        "synthetic_sequence_nested_4.nam": nested,
        "synthetic_sequence_nested_5.nam": sequence([nested], rate=None),
        "synthetic_sequence_rates.nam": sequence([small_linear(4), dict(small_linear(4), sample_rate=44100)], rate=None),
        "synthetic_sequence_flattened.nam": {"version": "0.7.0", "architecture": "Sequential",
                                             "config": {"models": [{"receptive_field": 2, "bias": False}]}, "weights": [0.5, 0.25]},
    }


def capture_seeds(folder):
    for name, root in synthetic_capture_seeds().items():
        (folder / name).write_text(json.dumps(root), encoding="utf-8")
    if not CAPTURES.is_dir():
        sys.exit("the example captures are not at %s" % CAPTURES)
    shutil.copyfile(CAPTURES / "LICENSE", folder / "LICENSE")
    for model in sorted(CAPTURES.glob("*.nam")):
        data = model.read_bytes()
        (folder / model.name).write_bytes(data)
        # A head only, half the file, and all but the closing brace.
        for name, cut in (("head", 64), ("half", len(data) // 2), ("nearly_whole", len(data) - 1)):
            (folder / ("%s_cut_%s.nam" % (model.stem, name))).write_bytes(data[:cut])


def main():
    for name, write in (("impulse_seeds", impulse_seeds), ("capture_seeds", capture_seeds)):
        folder = FUZZ / name
        folder.mkdir(parents=True, exist_ok=True)
        write(folder)


if __name__ == "__main__":
    main()
