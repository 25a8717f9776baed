#!/usr/bin/env python3
"""Draws the editor artwork of Orlavi Suvel and writes the 17 PNG files into resources/.

Needs (Debian 12): python3, python3-cairo, python3-numpy, fonts-urw-base35 (the C059 and
Nimbus Sans faces) and, to keep the pictures small, pngquant and optipng:

    apt-get install python3-cairo python3-numpy fonts-urw-base35 pngquant optipng
    /usr/bin/python3 tools/artwork/generate_artwork.py [--out DIR] [--only NAME ...] [--raw]

Everything is drawn procedurally by scenes.py; nothing is taken from an existing picture.
The pixel sizes are fixed: the editor crops these pictures with source rectangles in their
own pixel coordinates.  --raw skips the palette reduction (for checking it)."""

import argparse
import os
import shutil
import subprocess
import sys

import cairo

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import scenes  # noqa: E402


def backdrop_of(scene, sw, sh):
    """Renders a scene on its own surface so that it can be reused inside another picture."""
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, sw, sh)
    scene(cairo.Context(surf), sw, sh)
    return surf


def fitted(scene, sw, sh, sx, sy, sw2, sh2):
    """A scene function that shows the crop (sx, sy, sw2, sh2) of another scene of size sw x sh."""
    def draw(ctx, w, h):
        src = backdrop_of(scene, sw, sh)
        ctx.save()
        ctx.scale(w / sw2, h / sh2)
        ctx.set_source_surface(src, -sx, -sy)
        ctx.get_source().set_filter(cairo.FILTER_BEST)
        ctx.paint()
        ctx.restore()
    return draw


def amp(finish):
    return lambda ctx, w, h: scenes.amp_scene(ctx, w, h, finish)


def prompt_scene(ctx, w, h):
    fitted(amp("walnut"), 1672, 941, 120, 60, 1432, 806)(ctx, w, h)


def settings_scene(ctx, w, h):
    fitted(scenes.output_scene, 2163, 727, 0, 0, 2163, 727)(ctx, w, h)


def preset_scene(ctx, w, h):
    # The library sidebar shows only (0, 716, 230, 153) of this picture, 224 canvas units wide,
    # fading in from its top, under playlist rows that reach down to picture y 791 when the
    # list is full: three small pedals stand whole and low in that corner, below those rows.
    scenes.amp_scene(ctx, w, h, "obsidian")
    # the table in that corner pales to the sidebar's surface colour, so the picture's top edge
    # does not show through the sidebar's fade
    surface = scenes.rgb(0xFBF6EE)
    ctx.set_source(scenes.linear(0, 716, 0, 869, [(0, surface), (1, surface[:3] + (0.45,))]))
    ctx.rectangle(0, 700, 300, h - 700)
    ctx.fill()
    pw, ph = 1240, 720
    pedals = cairo.ImageSurface(cairo.FORMAT_ARGB32, pw, ph)
    pc = cairo.Context(pedals)
    for cx, spec in zip((200, 620, 1040), scenes.PEDALS[1:]):
        scenes.pedal(pc, pw, ph, cx, 60, 350, 560, spec, lamp_y=118, knob_y=236, name_y=352, switch_y=520)
    scale = 0.14
    ctx.save()
    ctx.translate(115 - 620 * scale, 862 - 620 * scale)
    ctx.scale(scale, scale)
    ctx.set_source_surface(pedals, 0, 0)
    ctx.get_source().set_filter(cairo.FILTER_BEST)
    ctx.paint()
    ctx.restore()


PICTURES = [
    # file name, width, height, alpha, scene
    ("suvel-amp-1.png", 1672, 941, False, amp("obsidian")),
    ("suvel-amp-2.png", 1672, 941, False, amp("walnut")),
    ("suvel-amp-3.png", 1672, 941, False, fitted(amp("bronze"), 1672, 941, 160, 90, 1352, 761)),
    ("suvel-cab.png", 1672, 941, False, scenes.cab_scene),
    ("suvel-fx.png", 1672, 941, False, fitted(scenes.fx_scene, 2197, 716, 560, 40, 1060, 597)),
    ("suvel-intput.png", 1672, 941, False, fitted(scenes.input_scene, 1672, 941, 300, 80, 1372, 772)),
    ("suvel-mod.png", 1672, 941, False, fitted(scenes.mod_scene, 1891, 831, 180, 40, 1531, 861)),
    ("suvel-otuput.png", 1672, 941, False, fitted(scenes.output_scene, 2163, 727, 260, 60, 1100, 619)),
    ("suvel-preset.png", 1672, 941, False, preset_scene),
    ("suvel-prompt.png", 1672, 941, False, prompt_scene),
    ("suvel-settings.png", 1672, 941, False, fitted(scenes.output_scene, 2163, 727, 700, 120, 780, 439)),
    ("output-orlavi.png", 2163, 727, False, scenes.output_scene),
    ("fx-clean-v1.png", 2197, 716, False, scenes.fx_scene),
    ("mod-clean-v1.png", 1891, 831, False, scenes.mod_scene),
    ("wordmark-orlavi.png", 2172, 724, True, scenes.wordmark),
    ("input-orlavi.png", 1672, 941, False, scenes.input_scene),
    ("amp3-orlavi.png", 1672, 941, False, amp("bronze")),
]


def compress(path, alpha):
    if shutil.which("pngquant"):
        subprocess.run(["pngquant", "--force", "--skip-if-larger", "--speed", "1", "--quality", "70-95",
                        "--output", path, path], check=False)
    if shutil.which("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", path], check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "resources")))
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--raw", action="store_true")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, w, h, alpha, scene in PICTURES:
        if args.only and name not in args.only:
            continue
        surf = cairo.ImageSurface(cairo.FORMAT_ARGB32 if alpha else cairo.FORMAT_RGB24, w, h)
        scene(cairo.Context(surf), w, h)
        path = os.path.join(args.out, name)
        surf.write_to_png(path)
        if not args.raw:
            compress(path, alpha)
        print(f"{name}: {w} x {h}, {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
