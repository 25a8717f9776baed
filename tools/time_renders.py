#!/usr/bin/env python3
"""Times suvel-render over every factory preset, the whole process each time (its start included).

    tools/time_renders.py [--cpu N] [--runs R] [--keep FOLDER] <input.wav> <suvel-render>...

Each factory preset renders the input with the program's default options, on an empty library
folder and a scratch XDG_CONFIG_HOME, R times (default 3) with each build given, the builds taking
turns so that a load on the machine falls on all of them alike. A preset's time is the median of its
runs' wall times, its speed the input's length over that time. Prints each preset's speed with each
build, then the median and the minimum over the presets; with several builds, whether their outputs
are byte for byte the same. --keep FOLDER keeps the outputs (FOLDER/<build number>/<preset
number>.wav). --cpu pins the renders to one core (benchmarks here run on core 0 or 1).
"""

import argparse
import filecmp
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def wav_seconds(path):
    """The length of a WAV file in seconds, from its header."""
    data = Path(path).read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")

    rate = frame_bytes = frames = None
    position = 12
    while position + 8 <= len(data):
        chunk_id, size = struct.unpack_from("<4sI", data, position)
        if chunk_id == b"fmt ":
            _, _, rate, _, frame_bytes = struct.unpack_from("<HHIIH", data, position + 8)
        elif chunk_id == b"data" and frame_bytes:
            frames = min(size, len(data) - position - 8) // frame_bytes
        position += 8 + size + (size & 1)

    if not rate or frames is None:
        raise ValueError(f"{path}: no format or no data")
    return frames / rate


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--cpu", type=int, help="the core to pin the renders to")
    parser.add_argument("--runs", type=int, default=3, help="runs per preset and build (default 3)")
    parser.add_argument("--keep", type=Path, help="a folder to keep the outputs in")
    parser.add_argument("input", type=Path)
    parser.add_argument("renders", type=Path, nargs="+", metavar="suvel-render")
    args = parser.parse_args()

    renders = [str(render.resolve()) for render in args.renders]
    seconds = wav_seconds(args.input)
    pin = (lambda: os.sched_setaffinity(0, {args.cpu})) if args.cpu is not None else None

    with tempfile.TemporaryDirectory(prefix="suvel-time-renders-") as scratch:
        scratch = Path(scratch)
        library = scratch / "library"
        library.mkdir()
        env = dict(os.environ, XDG_CONFIG_HOME=str(scratch / "config"))
        listing = subprocess.run([renders[0], "--list-presets", "--library", str(library)], env=env,
                                 check=True, capture_output=True, text=True).stdout
        presets = [line.split("\t")[2] for line in listing.splitlines() if line.count("\t") == 2]
        if not presets:
            print("no factory presets listed", file=sys.stderr)
            return 1

        outputs = [(args.keep or scratch / "outputs") / str(build) for build in range(len(renders))]
        for folder in outputs:
            folder.mkdir(parents=True, exist_ok=True)

        speeds = [[] for _ in renders]
        differing = []
        for index, name in enumerate(presets):
            times = [[] for _ in renders]
            for _ in range(args.runs):
                for build, render in enumerate(renders):
                    output = outputs[build] / f"{index:02d}.wav"
                    start = time.perf_counter()
                    subprocess.run([render, "-q", "-f", "--library", str(library), "-p", name, str(args.input),
                                    "-o", str(output)], env=env, check=True, preexec_fn=pin)
                    times[build].append(time.perf_counter() - start)

            line = f"{index:2d} {name:32s}"
            for build in range(len(renders)):
                took = statistics.median(times[build])
                speeds[build].append(seconds / took)
                line += f"  {took:6.3f} s {speeds[build][-1]:6.1f}x"
            if any(not filecmp.cmp(outputs[0] / f"{index:02d}.wav", folder / f"{index:02d}.wav", shallow=False)
                   for folder in outputs[1:]):
                differing.append(name)
                line += "  outputs differ"
            print(line, flush=True)

    print(f"{len(presets)} presets, {seconds:.2f} s of input")
    for build, render in enumerate(renders):
        print(f"build {build} ({render}): median {statistics.median(speeds[build]):.1f}x, "
              f"min {min(speeds[build]):.1f}x real time")
    if len(renders) > 1:
        print(f"outputs byte for byte the same for {len(presets) - len(differing)} of {len(presets)} presets")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
