"""The artwork scenes.  Each scene function draws one picture on a cairo context of the
picture's own pixel size.  Positions follow where the editor crops and scales each picture
onto its 1600 x 900 canvas, so the hardware sits under the page's controls."""

import math

import cairo

from draw import (blurred_mask, cable, circle, conic, footswitch, hex_nut, jack, jewel, knob, linear,
                  mix, plug, radial, rgb, rounded, scale_marks, screw, shade, shadow, spun, text, toggle,
                  weave, wood)

INK = rgb(0x211B16)
MUTED = rgb(0x5D554C)
BACKGROUND = rgb(0xF3EDE3)
ACCENT = rgb(0x8F431F)
CREAM = rgb(0xEADFCB)
GOLD = rgb(0xC9A063)
SERIF = "C059"
SANS = "Nimbus Sans"


def studio(ctx, w, h, horizon, light_x=None, light_y=None, table=rgb(0xD9C6A8), fade_to=None):
    """Warm studio backdrop: a paper-white wall, a light oak surface from horizon down,
    and a soft pool of light around the product.  The table pales towards the editor's
    background colour by fade_to, where the editor's crop of the picture ends."""
    light_x = w * 0.5 if light_x is None else light_x
    light_y = horizon * 0.55 if light_y is None else light_y
    ctx.set_source(linear(0, 0, 0, horizon, [(0, rgb(0xF1EADF)), (1, rgb(0xE4D8C6))]))
    ctx.rectangle(0, 0, w, horizon)
    ctx.fill()
    ctx.set_source(linear(0, horizon, 0, h, [(0, shade(table, 0.93)), (0.25, table), (1, shade(table, 1.12))]))
    ctx.rectangle(0, horizon, w, h - horizon)
    ctx.fill()
    wood(ctx, 0, horizon, w, h - horizon, (0, 0, 0, 0), shade(table, 0.7), seed=7, lines=34, amplitude=0.25, strength=0.45)
    # the seam where wall meets table
    ctx.set_source(linear(0, horizon - 18, 0, horizon + 6,
                          [(0, (0.3, 0.22, 0.15, 0)), (0.75, (0.3, 0.22, 0.15, 0.16)), (1, (0.3, 0.22, 0.15, 0))]))
    ctx.rectangle(0, horizon - 18, w, 24)
    ctx.fill()
    if fade_to is not None:
        pale = BACKGROUND
        ctx.set_source(linear(0, horizon + (fade_to - horizon) * 0.3, 0, fade_to,
                              [(0, (pale[0], pale[1], pale[2], 0)), (1, (pale[0], pale[1], pale[2], 0.8))]))
        ctx.rectangle(0, horizon, w, h - horizon)
        ctx.fill()
    ctx.set_source(radial(light_x, light_y, 0, max(w, h) * 0.62,
                          [(0, (1, 0.98, 0.94, 0.55)), (0.5, (1, 0.98, 0.94, 0.18)), (1, (1, 0.98, 0.94, 0))]))
    ctx.paint()
    ctx.set_source(radial(w / 2, h * 0.45, min(w, h) * 0.5, max(w, h) * 0.85,
                          [(0, (0.25, 0.17, 0.1, 0)), (1, (0.25, 0.17, 0.1, 0.16))]))
    ctx.paint()


def floor_shadow(ctx, w, h, x, y, bw, bh, radius=30, alpha=0.45):
    shadow(ctx, w, h, lambda c: c.rectangle(x, y, bw, bh), radius=radius, dx=0, dy=0, alpha=alpha)


# ============================================================================ amplifier

AMP_FINISHES = {
    # body, body shade, piping, panel, panel legend, grille base, grille thread, knob body, knob cap, logo
    "obsidian": dict(body=rgb(0x1E1C1B), piping=rgb(0xB58B4C), panel=rgb(0x2A2724), legend=rgb(0xE9DCC3),
                     grille=rgb(0x2B2621), thread=rgb(0xA88A5C), kbody=rgb(0x141312), kcap=rgb(0xC9C5BC),
                     logo=rgb(0xD9B777), pointer=rgb(0xF4EEE2), jewel=rgb(0xE0452A)),
    "walnut": dict(body=rgb(0x5E3B22), piping=rgb(0xE3D3B4), panel=rgb(0xE8DCC4), legend=rgb(0x3A2A1E),
                   grille=rgb(0xB59B72), thread=rgb(0x5C4026), kbody=rgb(0x2A1F17), kcap=rgb(0xE9E1CF),
                   logo=rgb(0xF1E4C8), pointer=rgb(0x2A1F17), jewel=rgb(0xF0A531)),
    "bronze": dict(body=rgb(0x8C6337), piping=rgb(0x2A1E15), panel=rgb(0x2D2119), legend=rgb(0xE1B982),
                   grille=rgb(0x1D1713), thread=rgb(0xB7844A), kbody=rgb(0x1E1712), kcap=rgb(0xC89A5E),
                   logo=rgb(0xE8C48A), pointer=rgb(0xFFF4DE), jewel=rgb(0x59C2E0)),
}

AMP_KNOBS = ["GAIN", "BASS", "MIDDLE", "TREBLE", "PRESENCE", "MASTER", "CHANNEL", "BLEND", "LEVEL"]


def amp_head(ctx, w, h, x, y, aw, ah, finish, lit=True):
    f = AMP_FINISHES[finish]
    # cast shadow on the table
    shadow(ctx, w, h, lambda c: rounded(c, x + 20, y + ah - 30, aw - 40, 50, 25), radius=40, dy=6, alpha=0.55)
    shadow(ctx, w, h, lambda c: rounded(c, x, y, aw, ah, 22), radius=60, dx=18, dy=30, alpha=0.22)
    # handle
    hx, hw = x + aw / 2 - 150, 300
    rounded(ctx, hx - 30, y - 16, 60, 22, 6)
    rounded(ctx, hx + hw - 30, y - 16, 60, 22, 6)
    ctx.set_source(linear(0, y - 16, 0, y + 6, [(0, rgb(0xD8D4CC)), (1, rgb(0x6F6A63))]))
    ctx.fill()
    rounded(ctx, hx, y - 40, hw, 30, 15)
    ctx.set_source(linear(0, y - 40, 0, y - 10, [(0, rgb(0x4A3F36)), (0.3, rgb(0x2B231D)), (1, rgb(0x120E0B))]))
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.12)
    rounded(ctx, hx + 14, y - 36, hw - 28, 6, 3)
    ctx.fill()
    # body
    rounded(ctx, x, y, aw, ah, 22)
    if finish == "walnut":
        ctx.save()
        ctx.clip_preserve()
        wood(ctx, x, y, aw, ah, f["body"], rgb(0x2A170B), seed=3, lines=90)
        ctx.restore()
        ctx.new_path()
    elif finish == "bronze":
        ctx.save()
        ctx.clip()
        ctx.set_source(linear(x, y, x + aw, y + ah, [(0, shade(f["body"], 1.35)), (0.35, f["body"]),
                                                     (0.55, shade(f["body"], 1.25)), (1, shade(f["body"], 0.6))]))
        ctx.paint()
        for i in range(0, int(ah), 3):
            ctx.set_source_rgba(1, 0.9, 0.7, 0.05 if (i // 3) % 2 else 0.0)
            ctx.rectangle(x, y + i, aw, 1.2)
            ctx.fill()
        ctx.restore()
    else:
        ctx.set_source(linear(0, y, 0, y + ah, [(0, rgb(0x34302C)), (0.08, f["body"]), (1, rgb(0x121110))]))
        ctx.fill()
        ctx.save()
        rounded(ctx, x, y, aw, ah, 22)
        ctx.clip()
        for i in range(0, int(aw + ah), 5):
            ctx.set_source_rgba(1, 1, 1, 0.025)
            ctx.set_line_width(1.5)
            ctx.move_to(x + i, y)
            ctx.line_to(x + i - ah, y + ah)
            ctx.stroke()
        ctx.restore()
    # top light and edge
    ctx.set_source(linear(0, y, 0, y + 40, [(0, (1, 1, 1, 0.22)), (1, (1, 1, 1, 0))]))
    rounded(ctx, x, y, aw, ah, 22)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.set_line_width(2)
    rounded(ctx, x + 1, y + 1, aw - 2, ah - 2, 21)
    ctx.stroke()
    # control panel
    px, py, pw, ph = x + 34, y + 30, aw - 68, 132
    rounded(ctx, px - 4, py - 4, pw + 8, ph + 8, 10)
    ctx.set_source_rgba(*f["piping"])
    ctx.fill()
    rounded(ctx, px, py, pw, ph, 7)
    ctx.set_source(linear(0, py, 0, py + ph, [(0, shade(f["panel"], 1.18)), (0.5, f["panel"]),
                                              (1, shade(f["panel"], 0.82))]))
    ctx.fill()
    ctx.save()
    rounded(ctx, px, py, pw, ph, 7)
    ctx.clip()
    for i in range(0, int(ph), 2):
        ctx.set_source_rgba(1, 1, 1, 0.035 if (i // 2) % 3 == 0 else 0)
        ctx.rectangle(px, py + i, pw, 1)
        ctx.fill()
    ctx.restore()
    # knobs and legends
    n = len(AMP_KNOBS)
    left = px + 120
    right = px + pw - 70
    step = (right - left) / (n - 1)
    kr = min(34, step * 0.34)
    for i, name in enumerate(AMP_KNOBS):
        cx = left + step * i
        cy = py + 72
        text(ctx, name, cx, py + 19, 13, f["legend"], SANS, bold=True, align="centre", spacing=1.5)
        if name == "CHANNEL":
            for k, lab in enumerate(("CLEAN", "DRIVE")):
                text(ctx, lab, cx + (-30 if k == 0 else 30), py + 118, 10.5, f["legend"], SANS, align="centre")
            toggle(ctx, cx, cy + 4, 15, up=False)
            continue
        scale_marks(ctx, cx, cy, kr + 5, shade(f["legend"], 1.0), count=11, width=1.6, length=5)
        knob(ctx, cx, cy, kr, angle=-1.1 + 0.33 * ((i * 7) % 5), body=f["kbody"], cap=f["kcap"],
             pointer=f["pointer"])
    # power and jewel at the left of the panel
    jewel(ctx, px + 52, py + 60, 14, f["jewel"], lit)
    text(ctx, "POWER", px + 52, py + 114, 10.5, f["legend"], SANS, bold=True, align="centre", spacing=1)
    # grille
    gx, gy, gw, gh = x + 34, py + ph + 26, aw - 68, ah - ph - 30 - 26 - 34
    rounded(ctx, gx - 5, gy - 5, gw + 10, gh + 10, 12)
    ctx.set_source_rgba(*f["piping"])
    ctx.fill()
    ctx.save()
    rounded(ctx, gx, gy, gw, gh, 9)
    ctx.clip()
    if finish == "bronze":
        ctx.set_source_rgba(*f["grille"])
        ctx.paint()
        for j in range(int(gh / 9) + 1):
            for i in range(int(gw / 9) + 1):
                ctx.set_source_rgba(*shade(f["thread"], 0.55))
                circle(ctx, gx + i * 9 + (4.5 if j % 2 else 0), gy + j * 9 + 4, 2.6)
                ctx.fill()
    else:
        weave(ctx, gx, gy, gw, gh, f["grille"], f["thread"], pitch=5.0, alpha=0.45)
    ctx.set_source(linear(0, gy, 0, gy + gh, [(0, (0, 0, 0, 0.35)), (0.25, (0, 0, 0, 0)), (1, (0, 0, 0, 0.3))]))
    ctx.paint()
    ctx.set_source(radial(gx + gw * 0.3, gy, 0, gw * 0.7, [(0, (1, 1, 1, 0.12)), (1, (1, 1, 1, 0))]))
    ctx.paint()
    ctx.restore()
    # logo plate
    lx, ly = x + aw / 2, gy + gh / 2
    shadow(ctx, w, h, lambda c: rounded(c, lx - 150, ly - 38, 300, 76, 12), radius=10, dy=5, alpha=0.5)
    rounded(ctx, lx - 150, ly - 38, 300, 76, 12)
    ctx.set_source(linear(0, ly - 38, 0, ly + 38, [(0, shade(f["logo"], 1.3)), (0.5, f["logo"]),
                                                  (1, shade(f["logo"], 0.55))]))
    ctx.fill()
    rounded(ctx, lx - 144, ly - 32, 288, 64, 9)
    ctx.set_source(linear(0, ly - 32, 0, ly + 32, [(0, rgb(0x2A2420)), (1, rgb(0x100D0B))]))
    ctx.fill()
    text(ctx, "ORLAVI", lx, ly - 6, 13, shade(f["logo"], 0.95), SANS, bold=True, align="centre", spacing=6)
    text(ctx, "Suvel", lx, ly + 24, 30, f["logo"], SERIF, italic=True, align="centre", spacing=1)
    # corners
    for cx, cy, sx, sy in ((x, y, 1, 1), (x + aw, y, -1, 1), (x, y + ah, 1, -1), (x + aw, y + ah, -1, -1)):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(sx, sy)
        ctx.move_to(0, 18)
        ctx.arc(18, 18, 18, math.pi, 1.5 * math.pi)
        ctx.line_to(46, 0)
        ctx.line_to(46, 8)
        ctx.arc_negative(20, 20, 12, 1.5 * math.pi, math.pi)
        ctx.line_to(8, 46)
        ctx.line_to(0, 46)
        ctx.close_path()
        ctx.set_source(linear(0, 0, 46, 46, [(0, rgb(0xEDE9E1)), (0.5, rgb(0xA8A39A)), (1, rgb(0x5E5952))]))
        ctx.fill()
        ctx.restore()
        screw(ctx, cx + sx * 13, cy + sy * 13, 4)
    # feet
    for fx in (x + 70, x + aw - 130):
        rounded(ctx, fx, y + ah - 4, 60, 16, 5)
        ctx.set_source(linear(0, y + ah - 4, 0, y + ah + 12, [(0, rgb(0x3A3430)), (1, rgb(0x0E0C0A))]))
        ctx.fill()


def amp_scene(ctx, w, h, finish):
    # The Amp page shows rows 106-633 of this picture; the preset inspector crops (260, 160, 1170, 460).
    studio(ctx, w, h, horizon=470, light_x=w * 0.45, light_y=260, fade_to=690)
    amp_head(ctx, w, h, 300, 196, 1072, 388, finish)


# ============================================================================ cabinet and microphones

def speaker(ctx, cx, cy, r):
    ctx.set_source(radial(cx, cy, r * 0.2, r, [(0, rgb(0x3A332C)), (0.85, rgb(0x1A1613)), (1, rgb(0x0B0908))]))
    circle(ctx, cx, cy, r)
    ctx.fill()
    for k in range(1, 7):
        ctx.set_source_rgba(1, 1, 1, 0.04)
        ctx.set_line_width(2)
        circle(ctx, cx, cy, r * (0.3 + 0.1 * k))
        ctx.stroke()
    ctx.set_source(radial(cx - r * 0.05, cy - r * 0.08, 0, r * 0.3,
                          [(0, rgb(0x6A5E52)), (0.7, rgb(0x2C2621)), (1, rgb(0x15110E))]))
    circle(ctx, cx, cy, r * 0.28)
    ctx.fill()


def cabinet(ctx, w, h, x, y, cw, chh):
    shadow(ctx, w, h, lambda c: rounded(c, x + 10, y + chh - 40, cw - 20, 60, 25), radius=45, dy=4, alpha=0.55)
    shadow(ctx, w, h, lambda c: rounded(c, x, y, cw, chh, 20), radius=70, dx=20, dy=30, alpha=0.2)
    rounded(ctx, x, y, cw, chh, 20)
    ctx.set_source(linear(0, y, 0, y + chh, [(0, rgb(0x36312C)), (0.06, rgb(0x1F1C1A)), (1, rgb(0x121110))]))
    ctx.fill()
    ctx.save()
    rounded(ctx, x, y, cw, chh, 20)
    ctx.clip()
    for i in range(0, int(cw + chh), 5):
        ctx.set_source_rgba(1, 1, 1, 0.025)
        ctx.set_line_width(1.5)
        ctx.move_to(x + i, y)
        ctx.line_to(x + i - chh, y + chh)
        ctx.stroke()
    ctx.restore()
    # baffle with two speakers behind the cloth
    gx, gy, gw, gh = x + 36, y + 36, cw - 72, chh - 72
    rounded(ctx, gx - 6, gy - 6, gw + 12, gh + 12, 12)
    ctx.set_source_rgba(*GOLD)
    ctx.fill()
    ctx.save()
    rounded(ctx, gx, gy, gw, gh, 9)
    ctx.clip()
    weave(ctx, gx, gy, gw, gh, rgb(0x2F2923), rgb(0xB39468), pitch=5.0, alpha=0.42)
    for sx in (gx + gw * 0.27, gx + gw * 0.73):
        ctx.push_group()
        speaker(ctx, sx, gy + gh * 0.5, gh * 0.4)
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(0.42)
    ctx.set_source(linear(0, gy, 0, gy + gh, [(0, (0, 0, 0, 0.3)), (0.3, (0, 0, 0, 0)), (1, (0, 0, 0, 0.35))]))
    ctx.paint()
    ctx.set_source(radial(gx + gw * 0.35, gy, 0, gw * 0.6, [(0, (1, 1, 1, 0.12)), (1, (1, 1, 1, 0))]))
    ctx.paint()
    ctx.restore()
    # badge
    bx, by = x + cw / 2 - 85, y + 52
    rounded(ctx, bx, by, 170, 44, 8)
    ctx.set_source(linear(0, by, 0, by + 44, [(0, shade(GOLD, 1.3)), (1, shade(GOLD, 0.55))]))
    ctx.fill()
    rounded(ctx, bx + 4, by + 4, 162, 36, 6)
    ctx.set_source_rgba(*rgb(0x17120E))
    ctx.fill()
    text(ctx, "ORLAVI", bx + 85, by + 20, 9, GOLD, SANS, bold=True, align="centre", spacing=4)
    text(ctx, "Suvel 2x12", bx + 85, by + 36, 15, shade(GOLD, 1.1), SERIF, italic=True, align="centre")
    for cx, cy, sx, sy in ((x, y, 1, 1), (x + cw, y, -1, 1), (x, y + chh, 1, -1), (x + cw, y + chh, -1, -1)):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.scale(sx, sy)
        ctx.move_to(0, 18)
        ctx.arc(18, 18, 18, math.pi, 1.5 * math.pi)
        ctx.line_to(52, 0)
        ctx.line_to(52, 9)
        ctx.arc_negative(21, 21, 12, 1.5 * math.pi, math.pi)
        ctx.line_to(9, 52)
        ctx.line_to(0, 52)
        ctx.close_path()
        ctx.set_source(linear(0, 0, 52, 52, [(0, rgb(0xEDE9E1)), (0.5, rgb(0xA8A39A)), (1, rgb(0x5E5952))]))
        ctx.fill()
        ctx.restore()
        screw(ctx, cx + sx * 14, cy + sy * 14, 4.5)


def microphone(ctx, w, h, hx, hy, angle, length, kind):
    """A microphone on a short boom, its head at (hx, hy), the body trailing along angle."""
    dx, dy = math.cos(angle), math.sin(angle)
    tail = (hx + dx * length, hy + dy * length)
    # a short stand: chrome pole and three legs on the floor, the cable hanging from the tail
    floor = tail[1] + 95
    shadow(ctx, w, h, lambda c: (c.save(), c.translate(tail[0], floor + 6), c.scale(110, 16),
                                 c.arc(0, 0, 1, 0, 6.3), c.restore()), radius=14, alpha=0.45)
    for lx in (-95, 0, 95):
        cable(ctx, [(tail[0], floor - 30), (tail[0] + lx, floor + (4 if lx else 14))], 8, rgb(0x2A2724))
    ctx.set_source(linear(tail[0] - 6, 0, tail[0] + 6, 0, [(0, rgb(0x77726B)), (0.4, rgb(0xF2EFEA)),
                                                           (1, rgb(0x4A4641))]))
    ctx.rectangle(tail[0] - 6, tail[1], 12, floor - 30 - tail[1])
    ctx.fill()
    cable(ctx, [tail, (tail[0] + dx * 50, tail[1] + 80), (tail[0] + dx * 90, floor + 40),
                (tail[0] + dx * 260, floor + 70)], 9, rgb(0x1C1A18))
    ctx.save()
    ctx.translate(hx, hy)
    ctx.rotate(angle)
    if kind == "dynamic":
        rounded(ctx, 40, -17, length - 40, 34, 12)
        ctx.set_source(linear(0, -17, 0, 17, [(0, rgb(0x57524C)), (0.3, rgb(0x2B2825)), (1, rgb(0x0E0D0C))]))
        ctx.fill()
        rounded(ctx, 0, -24, 62, 48, 20)
        ctx.set_source(linear(0, -24, 0, 24, [(0, rgb(0xE7E4DE)), (0.35, rgb(0xA6A199)), (1, rgb(0x4C4843))]))
        ctx.fill()
        ctx.save()
        rounded(ctx, 0, -24, 62, 48, 20)
        ctx.clip()
        for i in range(0, 64, 4):
            ctx.set_source_rgba(0, 0, 0, 0.28)
            ctx.rectangle(i, -24, 1.4, 48)
            ctx.fill()
        for j in range(-24, 24, 4):
            ctx.set_source_rgba(0, 0, 0, 0.2)
            ctx.rectangle(0, j, 62, 1.2)
            ctx.fill()
        ctx.restore()
    else:
        rounded(ctx, 0, -30, length, 60, 14)
        ctx.set_source(linear(0, -30, 0, 30, [(0, rgb(0xD9B57E)), (0.35, rgb(0xA77C44)), (1, rgb(0x4A331C))]))
        ctx.fill()
        rounded(ctx, 10, -22, 110, 44, 8)
        ctx.set_source_rgba(*rgb(0x1A1612))
        ctx.fill()
        for i in range(14, 118, 5):
            ctx.set_source_rgba(0.8, 0.7, 0.55, 0.35)
            ctx.rectangle(i, -20, 1.6, 40)
            ctx.fill()
        text(ctx, "R", length - 30, 7, 18, rgb(0x2B1E12), SERIF, bold=True, align="centre")
    ctx.restore()


def cab_scene(ctx, w, h):
    # The Cab page shows rows 98-588; the cards of the page cover x < 335 and x > 1358.
    studio(ctx, w, h, horizon=430, light_x=w * 0.5, light_y=250, fade_to=640)
    cabinet(ctx, w, h, 481, 104, 710, 400)
    microphone(ctx, w, h, 700, 330, 2.2, 170, "dynamic")
    microphone(ctx, w, h, 975, 335, 0.9, 160, "ribbon")


# ============================================================================ pedals

PEDALS = [
    # name, enclosure, legend, lamp colour, knob cap.  The editor writes GATE and DELAY in dark
    # ink and CHORUS and REVERB in pale gold on the name plates, so the first and third pedals
    # are light and the others dark.
    ("GATE", rgb(0xC3C8C0), rgb(0x2A2622), rgb(0xFFC46C), rgb(0xD8D3C8)),
    ("CHORUS", rgb(0x3E6B66), rgb(0xF1E7D3), rgb(0xFF5527), rgb(0xE6DED0)),
    ("DELAY", rgb(0xE4D7BE), rgb(0x3B2C20), rgb(0xFFC46C), rgb(0x2E2621)),
    ("REVERB", rgb(0x6A2B25), rgb(0xF0DFC0), rgb(0xFFC46C), rgb(0xE7D9BF)),
]


def pedal(ctx, w, h, cx, top, pw, ph, spec, lamp_y, knob_y, name_y, switch_y, lit=False, named=True,
          plate_x=None, plate_w=300):
    name, body, legend, lamp, cap = spec
    plate_x = cx if plate_x is None else plate_x
    x = cx - pw / 2
    shadow(ctx, w, h, lambda c: rounded(c, x, top, pw, ph, 26), radius=34, dx=10, dy=22, alpha=0.5)
    rounded(ctx, x, top, pw, ph, 26)
    ctx.set_source(linear(x, top, x + pw, top + ph, [(0, shade(body, 1.22)), (0.45, body), (1, shade(body, 0.72))]))
    ctx.fill()
    # bevel
    rounded(ctx, x + 3, top + 3, pw - 6, ph - 6, 23)
    ctx.set_source(linear(0, top, 0, top + ph, [(0, (1, 1, 1, 0.35)), (0.08, (1, 1, 1, 0.05)),
                                                (0.9, (0, 0, 0, 0.05)), (1, (0, 0, 0, 0.35))]))
    ctx.set_line_width(5)
    ctx.stroke()
    ctx.set_source(radial(x + pw * 0.3, top + ph * 0.15, 0, pw, [(0, (1, 1, 1, 0.18)), (1, (1, 1, 1, 0))]))
    rounded(ctx, x, top, pw, ph, 26)
    ctx.fill()
    # lamp bezel, the editor paints the lamp itself in the middle
    conic(ctx, cx, lamp_y, 21, spun((0.8, 0.78, 0.74, 1), amount=0.5), 48)
    ctx.set_source_rgba(*rgb(0x3A2615))
    circle(ctx, cx, lamp_y, 14)
    ctx.fill()
    ctx.set_source(radial(cx - 2, lamp_y - 3, 0, 11, [(0, shade(lamp, 0.85 if lit else 0.6)),
                                                       (1, shade(lamp, 0.35))]))
    circle(ctx, cx, lamp_y, 11)
    ctx.fill()
    # knob
    scale_marks(ctx, cx, knob_y, 66, shade(legend, 1.0, ), count=11, width=2.2, length=7)
    knob(ctx, cx, knob_y, 55, angle=0.4, body=rgb(0x1B1917), cap=cap,
         pointer=rgb(0x1B1917) if cap[0] > 0.5 else rgb(0xF4EEE2))
    text(ctx, "MIN", cx - 62, knob_y + 84, 12, legend, SANS, bold=True, align="centre")
    text(ctx, "MAX", cx + 62, knob_y + 84, 12, legend, SANS, bold=True, align="centre")
    # name plate, a shade darker than the enclosure (only slightly on light ones, so dark
    # lettering keeps its contrast)
    light = body[0] * 0.3 + body[1] * 0.59 + body[2] * 0.11 > 0.5
    top_shade, foot_shade = (0.8, 0.94) if light else (0.7, 0.9)
    rounded(ctx, plate_x - plate_w / 2, name_y, plate_w, 62, 10)
    ctx.set_source(linear(0, name_y, 0, name_y + 62, [(0, shade(body, top_shade)), (1, shade(body, foot_shade))]))
    ctx.fill()
    rounded(ctx, plate_x - plate_w / 2, name_y, plate_w, 62, 10)
    ctx.set_source(linear(0, name_y, 0, name_y + 62, [(0, (0, 0, 0, 0.35)), (1, (1, 1, 1, 0.25))]))
    ctx.set_line_width(2)
    ctx.stroke()
    if named:
        text(ctx, name, plate_x, name_y + 43, 34, legend, SERIF, bold=True, align="centre", spacing=6)
    # footswitch
    footswitch(ctx, cx, switch_y, 30)
    text(ctx, "ORLAVI", cx, top + ph - 22, 13, shade(legend, 0.95), SANS, bold=True, align="centre", spacing=5)
    for sx, sy in ((x + 20, top + 20), (x + pw - 20, top + 20), (x + 20, top + ph - 20), (x + pw - 20, top + ph - 20)):
        screw(ctx, sx, sy, 5.5)


def pedalboard(ctx, w, h, y0, y1):
    ctx.set_source(linear(0, 0, 0, h, [(0, rgb(0xEFE7DA)), (1, rgb(0xE3D6C2))]))
    ctx.paint()
    ctx.set_source(radial(w * 0.5, h * 0.3, 0, w * 0.6, [(0, (1, 0.98, 0.94, 0.45)), (1, (1, 0.98, 0.94, 0))]))
    ctx.paint()
    shadow(ctx, w, h, lambda c: rounded(c, 30, y0, w - 60, y1 - y0, 24), radius=50, dy=24, alpha=0.4)
    rounded(ctx, 30, y0, w - 60, y1 - y0, 24)
    ctx.set_source(linear(0, y0, 0, y1, [(0, rgb(0xC9C3B8)), (0.03, rgb(0x8F8A82)), (0.97, rgb(0x6D6862)),
                                         (1, rgb(0x3B3834))]))
    ctx.fill()
    rounded(ctx, 46, y0 + 16, w - 92, y1 - y0 - 32, 16)
    ctx.set_source(linear(0, y0, 0, y1, [(0, rgb(0x3A3531)), (1, rgb(0x2A2623))]))
    ctx.fill()
    ctx.save()
    rounded(ctx, 46, y0 + 16, w - 92, y1 - y0 - 32, 16)
    ctx.clip()
    for i in range(y0 + 16, y1, 6):
        ctx.set_source_rgba(1, 1, 1, 0.03)
        ctx.rectangle(46, i, w - 92, 2)
        ctx.fill()
    ctx.restore()


def fx_scene(ctx, w, h, lamp_x=None, scale=1.0):
    # The Effects page draws this whole picture at 0.7283 x 0.729 from canvas y 92; the lamps
    # the editor paints sit at canvas (324 + 322 i, 220), the knob widgets are centred at
    # (324 + 322 i, 302), the footswitches at y 480-535.  The pedal name buttons (240 x 45 at
    # x 198 + 318 i, y 365) step a little less than the pedals, so each name plate is centred
    # under its button rather than on its pedal.
    sx, sy = 1600.0 / 2197.0, 522.0 / 716.0
    to_x = lambda cx: cx / sx
    to_y = lambda cy: (cy - 92) / sy
    pedalboard(ctx, w, h, 70, 700)
    xs = [to_x(324 + 322 * i) for i in range(4)]
    # patch cables between neighbouring pedals
    for i in range(3):
        a, b = xs[i] + 175, xs[i + 1] - 175
        y = to_y(245)
        cable(ctx, [(a - 8, y), ((a + b) / 2, y + 55), (b + 8, y)], 13, (0.12, 0.11, 0.10, 1))
        plug(ctx, a + 26, y, 34, 20, 0)
        plug(ctx, b - 26, y, 34, 20, math.pi)
    for i, spec in enumerate(PEDALS):
        pedal(ctx, w, h, xs[i], to_y(178), 350, to_y(566) - to_y(178), spec,
              lamp_y=to_y(220), knob_y=to_y(302), name_y=to_y(365) + 4, switch_y=to_y(507), lit=False,
              named=False,  # the Effects page's own buttons name the pedals on these plates
              plate_x=to_x(318 + 318 * i), plate_w=272)


# ============================================================================ input unit

def input_unit(ctx, w, h, x, y, uw, uh):
    shadow(ctx, w, h, lambda c: rounded(c, x + 10, y + uh - 40, uw - 20, 56, 20), radius=40, dy=4, alpha=0.55)
    shadow(ctx, w, h, lambda c: rounded(c, x, y, uw, uh, 24), radius=60, dx=16, dy=26, alpha=0.22)
    # walnut cheeks and a cream front
    rounded(ctx, x, y, uw, uh, 24)
    ctx.save()
    ctx.clip()
    wood(ctx, x, y, uw, uh, rgb(0x5E3B22), rgb(0x2A170B), seed=11, lines=50, horizontal=False)
    ctx.restore()
    fx, fy, fw, fh = x + 46, y + 18, uw - 92, uh - 36
    rounded(ctx, fx, fy, fw, fh, 12)
    ctx.set_source(linear(0, fy, 0, fy + fh, [(0, rgb(0xF1E8D6)), (1, rgb(0xD9CBB1))]))
    ctx.fill()
    rounded(ctx, fx, fy, fw, fh, 12)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(2)
    ctx.stroke()
    # accent band with the names
    ctx.set_source(linear(0, fy + 24, 0, fy + 78, [(0, shade(ACCENT, 1.15)), (1, shade(ACCENT, 0.85))]))
    ctx.rectangle(fx, fy + 24, fw, 54)
    ctx.fill()
    text(ctx, "ORLAVI", fx + 34, fy + 60, 18, CREAM, SANS, bold=True, spacing=7)
    text(ctx, "Suvel  Input Stage", fx + fw - 34, fy + 62, 28, CREAM, SERIF, italic=True, align="right")
    row = fy + 78 + (fh - 78) * 0.5
    # instrument jack at the left
    jack(ctx, fx + 90, row + 10, 34)
    text(ctx, "INSTRUMENT", fx + 90, row - 52, 13, INK, SANS, bold=True, align="centre", spacing=1.5)
    # trim knob, large
    knob(ctx, fx + 290, row + 8, 70, angle=0.25, body=rgb(0x1B1917), cap=rgb(0xCFC9BE))
    scale_marks(ctx, fx + 290, row + 8, 80, INK, count=13, width=2, length=7)
    text(ctx, "TRIM", fx + 290, row + 118, 14, INK, SANS, bold=True, align="centre", spacing=2)
    # gate lamp and threshold
    jewel(ctx, fx + 455, row - 42, 12, rgb(0x7FBF5A), True)
    text(ctx, "GATE", fx + 455, row - 62, 12, INK, SANS, bold=True, align="centre", spacing=1.5)
    knob(ctx, fx + 455, row + 38, 40, angle=-0.9, body=rgb(0x1B1917), cap=rgb(0xCFC9BE))
    text(ctx, "THRESHOLD", fx + 455, row + 104, 12, INK, SANS, bold=True, align="centre", spacing=1)
    # impedance and low cut
    for k, (lab, ang) in enumerate((("IMPEDANCE", 0.7), ("LOW CUT", -1.3))):
        kx = fx + 595 + 125 * k
        knob(ctx, kx, row + 8, 44, angle=ang, body=rgb(0x1B1917), cap=rgb(0xCFC9BE))
        scale_marks(ctx, kx, row + 8, 52, INK, count=9, width=1.6, length=5)
        text(ctx, lab, kx, row + 88, 12, INK, SANS, bold=True, align="centre", spacing=1)
    # toggles
    for k, lab in enumerate(("PHASE", "MONO")):
        tx = fx + fw - 110 + 62 * k
        toggle(ctx, tx, row + 10, 14, up=(k == 0))
        text(ctx, lab, tx, row + 72, 11.5, INK, SANS, bold=True, align="centre", spacing=1)
    for sx, sy in ((fx + 16, fy + 12), (fx + fw - 16, fy + 12), (fx + 16, fy + fh - 12), (fx + fw - 16, fy + fh - 12)):
        screw(ctx, sx, sy, 5)
    return fx + 90, row + 10


def cable_coil(ctx, cx, cy, rx, ry, turns, colour):
    for t in range(turns):
        ox = cx + (t - turns / 2) * 16
        oy = cy + (t - turns / 2) * 6
        ctx.save()
        ctx.translate(ox, oy)
        ctx.rotate(-0.18 + t * 0.05)
        ctx.scale(rx, ry)
        ctx.arc(0, 0, 1, 0, 2 * math.pi)
        ctx.restore()
        ctx.set_source_rgba(*shade(colour, 0.4))
        ctx.set_line_width(17)
        ctx.stroke_preserve()
        ctx.set_source_rgba(*colour)
        ctx.set_line_width(12)
        ctx.stroke_preserve()
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.set_line_width(3)
        ctx.stroke()


def input_scene(ctx, w, h):
    # The Input page shows rows 98-588; the library pages crop (0, 100, 355, 380) from the
    # top left, where the coiled instrument cable lies.
    studio(ctx, w, h, horizon=150, light_x=w * 0.55, light_y=250, fade_to=640)
    shadow(ctx, w, h, lambda c: (c.save(), c.translate(215, 250), c.scale(160, 95), c.arc(0, 0, 1, 0, 6.3),
                                 c.restore()), radius=30, dy=20, alpha=0.35)
    cable_coil(ctx, 215, 240, 140, 82, 5, rgb(0x2A2521))
    jx, jy = input_unit(ctx, w, h, 520, 190, 1020, 370)
    cable(ctx, [(270, 310), (340, 420), (470, jy + 40), (jx - 70, jy)], 14, rgb(0x2A2521))
    plug(ctx, jx - 20, jy, 70, 26, 0)


# ============================================================================ modulation console

def mod_scene(ctx, w, h):
    # Stretched over the whole Modulation page (0.846 x 0.881), and behind the Settings page
    # under a wash.  The editor draws dotted arcs around the rotor at picture (945, 438) and
    # marker lines that stop about 222 pixels from its centre.  The console's cream face runs
    # off both sides of the picture, so the controls nearest the page edges (tremolo rate,
    # shimmer) and the editor's rules, which reach canvas x 44 and 1575, stay on the face.
    # The walnut rail lies above canvas y 120, so both page titles and the Settings title sit
    # on the face; the face runs down into the editor's fade at the foot of the page, where
    # the blend control and its value stand.
    cx, cy = 945.5, 438.0
    rail_top, face_top, face_bottom = 4, 30, 812
    ctx.set_source(linear(0, 0, 0, h, [(0, rgb(0xF1EADF)), (1, rgb(0xE4D8C6))]))
    ctx.paint()
    # walnut rails along the top and the foot
    for y0, y1 in ((rail_top, face_top + 4), (face_bottom - 4, h)):
        ctx.save()
        ctx.rectangle(0, y0, w, y1 - y0)
        ctx.clip()
        wood(ctx, 0, y0, w, y1 - y0, rgb(0x6A4428), rgb(0x2A170B), seed=5, lines=9)
        ctx.set_source(linear(0, y0, 0, y1, [(0, (1, 1, 1, 0.22)), (0.3, (1, 1, 1, 0.04)), (1, (0, 0, 0, 0.25))]))
        ctx.paint()
        ctx.restore()
    # the cream enamel face, so the engraved rules around the rotor read clearly
    fx, fy, fw, fh = -20, face_top, w + 40, face_bottom - face_top
    ctx.rectangle(fx, fy, fw, fh)
    ctx.set_source(linear(0, fy, 0, fy + fh, [(0, rgb(0xF3EBDC)), (0.6, rgb(0xECE1CD)), (1, rgb(0xE2D4BB))]))
    ctx.fill()
    ctx.set_source(radial(cx, cy, 60, w * 0.45, [(0, (1, 1, 1, 0.35)), (1, (1, 1, 1, 0))]))
    ctx.rectangle(fx, fy, fw, fh)
    ctx.fill()
    # the rail's shadow on the face and the face's lower lip
    ctx.set_source(linear(0, fy, 0, fy + 16, [(0, (0.2, 0.12, 0.06, 0.35)), (1, (0.2, 0.12, 0.06, 0))]))
    ctx.rectangle(0, fy, w, 16)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.rectangle(0, fy + fh - 2, w, 2)
    ctx.fill()
    # soft recessed fields under the left and right controls, open at the foot where the face
    # runs into the page's fade; their edges fade in from the top, so the Settings page's
    # subtitle, which crosses the left field's top, meets no line
    ctx.save()
    ctx.rectangle(0, fy, w, fh - 2)
    ctx.clip()
    for px, pw in ((36, 398), (1497, 376)):
        rounded(ctx, px, 106, pw, face_bottom - 106 + 20, 14)
        ctx.set_source(linear(0, 106, 0, face_bottom, [(0, (0.35, 0.25, 0.15, 0.05)), (1, (0.35, 0.25, 0.15, 0.02))]))
        ctx.fill_preserve()
        ctx.set_source(linear(0, 106, 0, 190, [(0, (0.35, 0.25, 0.15, 0)), (0.55, (0.35, 0.25, 0.15, 0.06)),
                                               (1, (0.35, 0.25, 0.15, 0.22))]))
        ctx.set_line_width(1.4)
        ctx.stroke()
    ctx.restore()
    for sx in (16, w - 16):
        screw(ctx, sx, face_top + 18, 5.5)
        screw(ctx, sx, face_bottom - 18, 5.5)
    # brass name plates either side of the rotor
    for lx, label, face, size, sp in ((600, "ORLAVI", SANS, 20, 8), (1291, "Suvel", SERIF, 38, 1)):
        shadow(ctx, w, h, lambda c: rounded(c, lx - 95, 200, 190, 60, 10), radius=8, dy=4, alpha=0.5)
        rounded(ctx, lx - 95, 200, 190, 60, 10)
        ctx.set_source(linear(0, 200, 0, 260, [(0, rgb(0xE2BE86)), (0.5, rgb(0xB98A52)), (1, rgb(0x6E4E2A))]))
        ctx.fill()
        text(ctx, label, lx, 240 if face == SANS else 243, size, rgb(0x2A1E15), face, bold=(face == SANS),
             italic=(face == SERIF), align="centre", spacing=sp, engraved=(1, 0.92, 0.75, 0.45))
    # the rotor window
    R = 152
    shadow(ctx, w, h, lambda c: circle(c, cx, cy, R + 24), radius=30, dy=14, alpha=0.5)
    conic(ctx, cx, cy, R + 24, spun((0.8, 0.76, 0.7, 1), amount=0.45), 128)
    conic(ctx, cx, cy, R + 8, spun((0.5, 0.47, 0.43, 1), light=0.9, amount=0.4), 128)
    ctx.set_source(radial(cx, cy, 0, R, [(0, rgb(0x3A2F26)), (0.7, rgb(0x1C1612)), (1, rgb(0x0C0A08))]))
    circle(ctx, cx, cy, R)
    ctx.fill()
    ctx.save()
    circle(ctx, cx, cy, R)
    ctx.clip()
    # the drum with its louvres, seen through the glass
    for k in range(24):
        a = 2 * math.pi * k / 24 + 0.1
        ctx.move_to(cx + 48 * math.cos(a), cy + 48 * math.sin(a))
        ctx.line_to(cx + (R - 18) * math.cos(a - 0.05), cy + (R - 18) * math.sin(a - 0.05))
        ctx.line_to(cx + (R - 18) * math.cos(a + 0.12), cy + (R - 18) * math.sin(a + 0.12))
        ctx.close_path()
        lit = 0.5 + 0.5 * math.cos(a + 2.2)
        ctx.set_source_rgba(0.78, 0.55, 0.3, 0.12 + 0.3 * lit)
        ctx.fill()
    ctx.set_source(radial(cx, cy, 40, R * 0.6, [(0, (0.95, 0.6, 0.3, 0.35)), (1, (0.95, 0.6, 0.3, 0))]))
    circle(ctx, cx, cy, R)
    ctx.fill()
    conic(ctx, cx, cy, 46, spun(rgb(0xB98A52), amount=0.45), 64)
    text(ctx, "MOD", cx, cy + 7, 17, rgb(0x2A1E15), SERIF, bold=True, align="centre", spacing=3)
    ctx.set_source(linear(cx - R, cy - R, cx + R, cy + R, [(0, (1, 1, 1, 0.22)), (0.35, (1, 1, 1, 0.04)),
                                                          (0.36, (1, 1, 1, 0)), (1, (1, 1, 1, 0))]))
    circle(ctx, cx, cy, R)
    ctx.fill()
    ctx.restore()


# ============================================================================ output unit

def vu_meter(ctx, x, y, mw, mh, needle):
    rounded(ctx, x - 10, y - 10, mw + 20, mh + 20, 12)
    ctx.set_source(linear(0, y - 10, 0, y + mh + 10, [(0, rgb(0xD5D0C7)), (1, rgb(0x6B665F))]))
    ctx.fill()
    rounded(ctx, x, y, mw, mh, 6)
    ctx.set_source(radial(x + mw / 2, y + mh * 0.9, 0, mw * 0.8, [(0, rgb(0xFBE3A8)), (0.6, rgb(0xF0D08D)),
                                                                (1, rgb(0xD6AE66))]))
    ctx.fill()
    px, py = x + mw / 2, y + mh * 0.92
    r = mh * 0.68
    ctx.set_line_width(2)
    for i in range(21):
        a = -0.85 + 1.7 * i / 20
        sx, sy = math.sin(a), -math.cos(a)
        red = i >= 15
        ctx.set_source_rgba(*(rgb(0xA3321B) if red else rgb(0x2A2018)))
        l = 16 if i % 5 == 0 else 9
        ctx.move_to(px + sx * r, py + sy * r)
        ctx.line_to(px + sx * (r + l), py + sy * (r + l))
        ctx.stroke()
    ctx.set_line_width(5)
    ctx.set_source_rgba(*rgb(0x2A2018))
    ctx.arc(px, py, r - 6, -math.pi / 2 - 0.85, -math.pi / 2 + 0.4)
    ctx.stroke()
    ctx.set_source_rgba(*rgb(0xA3321B))
    ctx.arc(px, py, r - 6, -math.pi / 2 + 0.4, -math.pi / 2 + 0.85)
    ctx.stroke()
    for lab, a in (("-20", -0.8), ("-10", -0.45), ("-5", -0.1), ("0", 0.4), ("+3", 0.82)):
        text(ctx, lab, px + math.sin(a) * (r + 32), py - math.cos(a) * (r + 32) + 5, 15,
             rgb(0xA3321B) if a > 0.3 else rgb(0x2A2018), SANS, bold=True, align="centre")
    text(ctx, "VU", px, py - r * 0.42, 30, rgb(0x2A2018), SERIF, bold=True, align="centre")
    ctx.set_source_rgba(*rgb(0x1A1410))
    ctx.set_line_width(3)
    ctx.move_to(px, py)
    ctx.line_to(px + math.sin(needle) * (r + 12), py - math.cos(needle) * (r + 12))
    ctx.stroke()
    ctx.set_source_rgba(*rgb(0x1A1410))
    circle(ctx, px, py, 14)
    ctx.fill()
    ctx.set_source(linear(x, y, x + mw, y + mh, [(0, (1, 1, 1, 0.35)), (0.4, (1, 1, 1, 0.05)), (0.41, (1, 1, 1, 0)),
                                                (1, (1, 1, 1, 0))]))
    rounded(ctx, x, y, mw, mh, 6)
    ctx.fill()


def output_scene(ctx, w, h):
    # The Output page shows (0, 30, 2164, 650) at 0.739; the large output knob widget is
    # centred at canvas (802, 358), picture (1085, 390), with its caption above the knob at
    # canvas y 236-264 and its value below it at y 452-480, both drawn in dark ink.
    kx, ky = 1085.0, 390.0
    studio(ctx, w, h, horizon=560, light_x=kx, light_y=300, fade_to=700)
    x, y, uw, uh = 120, 150, w - 240, 480
    shadow(ctx, w, h, lambda c: rounded(c, x + 20, y + uh - 40, uw - 40, 60, 25), radius=45, dy=4, alpha=0.55)
    shadow(ctx, w, h, lambda c: rounded(c, x, y, uw, uh, 26), radius=70, dx=20, dy=30, alpha=0.2)
    rounded(ctx, x, y, uw, uh, 26)
    ctx.set_source(linear(0, y, 0, y + uh, [(0, rgb(0x3A3631)), (0.05, rgb(0x25221F)), (1, rgb(0x141211))]))
    ctx.fill()
    fx, fy, fw, fh = x + 28, y + 28, uw - 56, uh - 56
    rounded(ctx, fx, fy, fw, fh, 14)
    ctx.set_source(linear(0, fy, 0, fy + fh, [(0, rgb(0xE9E4DA)), (0.5, rgb(0xD3CCBF)), (1, rgb(0xB3AC9E))]))
    ctx.fill()
    ctx.save()
    rounded(ctx, fx, fy, fw, fh, 14)
    ctx.clip()
    for i in range(0, int(fh), 2):
        ctx.set_source_rgba(1, 1, 1, 0.08 if (i // 2) % 2 else 0)
        ctx.rectangle(fx, fy + i, fw, 1)
        ctx.fill()
    ctx.restore()
    # meters
    vu_meter(ctx, 360, 250, 420, 250, -0.2)
    vu_meter(ctx, w - 360 - 420, 250, 420, 250, -0.05)
    text(ctx, "LEFT", 570, 560, 15, INK, SANS, bold=True, align="centre", spacing=4)
    text(ctx, "RIGHT", w - 570, 560, 15, INK, SANS, bold=True, align="centre", spacing=4)
    # the output knob's shallow dish: only as wide as the editor's knob with its arc and scale
    # dots (canvas radius 92, picture 124), so the caption above it and the value below it
    # stand on the light face
    dr = 130
    ctx.set_source(radial(kx, ky + 6, dr - 10, dr + 14, [(0, (0.2, 0.15, 0.1, 0.25)), (1, (0.2, 0.15, 0.1, 0))]))
    circle(ctx, kx, ky + 6, dr + 14)
    ctx.fill()
    conic(ctx, kx, ky, dr, spun(rgb(0xDCD6CB), light=0.9, amount=0.18), 128)
    ctx.set_source(linear(0, ky - dr, 0, ky + dr, [(0, (0.25, 0.2, 0.15, 0.16)), (0.5, (0.25, 0.2, 0.15, 0.04)),
                                                  (1, (1, 1, 1, 0.2))]))
    circle(ctx, kx, ky, dr)
    ctx.fill()
    ctx.set_line_width(2)
    ctx.set_source(linear(0, ky - dr, 0, ky + dr, [(0, (0.2, 0.16, 0.12, 0.45)), (1, (1, 1, 1, 0.7))]))
    circle(ctx, kx, ky, dr - 1)
    ctx.stroke()
    text(ctx, "ORLAVI", fx + 40, fy + 56, 20, INK, SANS, bold=True, spacing=8)
    text(ctx, "Suvel Output", fx + fw - 40, fy + 60, 34, ACCENT, SERIF, italic=True, align="right")
    jewel(ctx, fx + 58, fy + fh - 60, 14, rgb(0xE0452A), True)
    text(ctx, "ON", fx + 90, fy + fh - 54, 15, INK, SANS, bold=True)
    for k in range(2):
        jack(ctx, fx + fw - 170 + 100 * k, fy + fh - 66, 28)
        text(ctx, ("OUT L", "OUT R")[k], fx + fw - 170 + 100 * k, fy + fh - 18, 13, INK, SANS, bold=True,
             align="centre")
    for sx, sy in ((fx + 18, fy + 18), (fx + fw - 18, fy + 18), (fx + 18, fy + fh - 18), (fx + fw - 18, fy + fh - 18)):
        screw(ctx, sx, sy, 6)


# ============================================================================ word mark

def wordmark(ctx, w, h):
    # The header draws (76, 178, 2015, 399) of this picture into 320 x 63 canvas units.
    x0, y0, ww, hh = 76, 178, 2015, 399
    cy = y0 + hh / 2
    # emblem: a ring with a sine that turns into an S
    er = 170
    ex = x0 + 30 + er
    ctx.set_source_rgba(*ACCENT)
    circle(ctx, ex, cy, er)
    ctx.fill()
    ctx.set_source_rgba(*BACKGROUND)
    circle(ctx, ex, cy, er - 26)
    ctx.fill()
    ctx.set_source_rgba(*INK)
    circle(ctx, ex, cy, er - 44)
    ctx.fill()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(*rgb(0xE9C58E))
    ctx.set_line_width(26)
    steps = 80
    for k in range(steps + 1):
        t = k / steps
        px = ex - 92 + 184 * t
        py = cy - 62 * math.sin(2 * math.pi * t) * (1 - abs(2 * t - 1) ** 3)
        if k == 0:
            ctx.move_to(px, py)
        else:
            ctx.line_to(px, py)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    tx = ex + er + 70
    small = text(ctx, "ORLAVI", tx + 6, cy - 72, 92, MUTED, SANS, bold=True, spacing=46)
    large = text(ctx, "Suvel", tx - 4, cy + 168, 262, INK, SERIF, bold=True, spacing=8)
    # a rule after the small caps, ending where the name ends
    start, end = tx + 6 + small + 50, tx - 4 + large
    if end - start > 60:
        ctx.set_source_rgba(*ACCENT)
        ctx.rectangle(start, cy - 112, end - start, 8)
        ctx.fill()
