"""Drawing primitives shared by the artwork scenes: paths, gradients, soft shadows,
knobs, screws, jacks, lamps and cloth.  Everything is procedural (cairo vectors plus
a numpy blur for shadows), so the pictures are reproducible from this source alone."""

import math

import cairo
import numpy as np


def rgb(hexval, a=1.0):
    return ((hexval >> 16 & 255) / 255.0, (hexval >> 8 & 255) / 255.0, (hexval & 255) / 255.0, a)


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def shade(c, f):
    """Lighter (f > 1) or darker (f < 1) variant of an RGBA colour."""
    if f >= 1:
        return mix(c, (1, 1, 1, c[3]), min(1.0, f - 1))
    return (c[0] * f, c[1] * f, c[2] * f, c[3])


def rounded(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def linear(x0, y0, x1, y1, stops):
    p = cairo.LinearGradient(x0, y0, x1, y1)
    for off, col in stops:
        p.add_color_stop_rgba(off, *col)
    return p


def radial(cx, cy, r0, r1, stops, cx1=None, cy1=None):
    p = cairo.RadialGradient(cx, cy, r0, cx if cx1 is None else cx1, cy if cy1 is None else cy1, r1)
    for off, col in stops:
        p.add_color_stop_rgba(off, *col)
    return p


def conic(ctx, cx, cy, r, colour_at, segments=96):
    """Fills a disc whose colour depends on the angle (brushed, spun metal)."""
    mesh = cairo.MeshPattern()
    for i in range(segments):
        a0 = 2 * math.pi * i / segments
        a1 = 2 * math.pi * (i + 1) / segments
        c0, c1 = colour_at(a0), colour_at(a1)
        mesh.begin_patch()
        mesh.move_to(cx, cy)
        mesh.line_to(cx + r * math.cos(a0), cy + r * math.sin(a0))
        mesh.line_to(cx + r * math.cos(a1), cy + r * math.sin(a1))
        mesh.line_to(cx, cy)
        mesh.set_corner_color_rgba(0, *c0)
        mesh.set_corner_color_rgba(1, *c0)
        mesh.set_corner_color_rgba(2, *c1)
        mesh.set_corner_color_rgba(3, *c1)
        mesh.end_patch()
    ctx.save()
    circle(ctx, cx, cy, r)
    ctx.clip()
    ctx.set_source(mesh)
    ctx.paint()
    ctx.restore()


def spun(base, light=-2.2, amount=0.32):
    """Colour function for spun metal lit from the top left."""
    def at(a):
        k = math.cos(2 * (a - light)) * 0.6 + math.cos(a - light) * 0.4
        return shade(base, 1 + amount * k) if k > 0 else shade(base, 1 + amount * 0.7 * k)
    return at


# ---------------------------------------------------------------------------- blur and shadows

def _box(a, r, axis):
    if r < 1:
        return a
    pad = [(0, 0), (0, 0)]
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis, dtype=np.float64)
    n = 2 * r + 1
    if axis == 1:
        return ((c[:, n:] - c[:, :-n]) / n).astype(np.float32)
    return ((c[n:, :] - c[:-n, :]) / n).astype(np.float32)


def blurred_mask(width, height, draw, radius):
    """An A8 surface holding the shape that draw(ctx) fills, softened by ~radius pixels."""
    surf = cairo.ImageSurface(cairo.FORMAT_A8, width, height)
    c = cairo.Context(surf)
    c.set_source_rgba(0, 0, 0, 1)
    draw(c)
    c.fill()
    surf.flush()
    stride = surf.get_stride()
    buf = np.ndarray((height, stride), dtype=np.uint8, buffer=surf.get_data())
    a = buf[:, :width].astype(np.float32)
    r = max(1, int(radius / 2))
    for _ in range(3):
        a = _box(_box(a, r, 1), r, 0)
    buf[:, :width] = np.clip(a, 0, 255).astype(np.uint8)
    surf.mark_dirty()
    return surf


def shadow(ctx, width, height, draw, radius=24, dx=0, dy=12, alpha=0.4, colour=(0.16, 0.11, 0.07)):
    mask = blurred_mask(width, height, draw, radius)
    ctx.save()
    ctx.set_source_rgba(colour[0], colour[1], colour[2], alpha)
    ctx.mask_surface(mask, dx, dy)
    ctx.restore()


# ---------------------------------------------------------------------------- text

def text(ctx, s, x, y, size, colour, face="Nimbus Sans", bold=False, italic=False, align="left",
         spacing=0.0, engraved=None):
    """Draws s with its baseline at y; align is left, centre or right of x; spacing adds
    that many pixels between letters.  engraved gives a highlight colour drawn 1 px lower."""
    ctx.save()
    ctx.select_font_face(face, cairo.FONT_SLANT_ITALIC if italic else cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    widths = [ctx.text_extents(ch).x_advance for ch in s]
    total = sum(widths) + spacing * max(0, len(s) - 1)
    if align == "centre":
        x -= total / 2
    elif align == "right":
        x -= total
    passes = []
    if engraved is not None:
        passes.append((engraved, max(1.0, size / 28)))
    passes.append((colour, 0))
    for col, off in passes:
        cx = x
        ctx.set_source_rgba(*col)
        for ch, w in zip(s, widths):
            ctx.move_to(cx, y + off)
            ctx.show_text(ch)
            cx += w + spacing
    ctx.restore()
    return total


# ---------------------------------------------------------------------------- hardware parts

def screw(ctx, cx, cy, r, metal=(0.72, 0.70, 0.66, 1)):
    ctx.set_source(radial(cx, cy + r * 0.3, 0, r * 1.6, [(0, (0, 0, 0, 0.35)), (1, (0, 0, 0, 0))]))
    circle(ctx, cx, cy + r * 0.3, r * 1.6)
    ctx.fill()
    conic(ctx, cx, cy, r, spun(metal, amount=0.45), 48)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(max(0.8, r * 0.08))
    circle(ctx, cx, cy, r)
    ctx.stroke()
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(0.6)
    ctx.set_line_width(max(1.0, r * 0.22))
    ctx.set_source_rgba(0.1, 0.09, 0.08, 0.8)
    ctx.move_to(-r * 0.7, 0)
    ctx.line_to(r * 0.7, 0)
    ctx.stroke()
    ctx.set_source_rgba(1, 1, 1, 0.25)
    ctx.set_line_width(max(0.6, r * 0.08))
    ctx.move_to(-r * 0.7, r * 0.14)
    ctx.line_to(r * 0.7, r * 0.14)
    ctx.stroke()
    ctx.restore()


def knob(ctx, cx, cy, r, angle=-0.6, body=(0.12, 0.11, 0.10, 1), cap=(0.78, 0.76, 0.72, 1),
         pointer=(0.97, 0.95, 0.9, 1), ridges=40, skirt=True):
    """A knurled amplifier knob seen from the front, lit from the top left.
    angle is the pointer direction in radians from twelve o'clock."""
    # contact shadow
    ctx.set_source(radial(cx + r * 0.12, cy + r * 0.28, r * 0.5, r * 1.45,
                          [(0, (0.1, 0.06, 0.03, 0.55)), (1, (0.1, 0.06, 0.03, 0))]))
    circle(ctx, cx + r * 0.12, cy + r * 0.28, r * 1.45)
    ctx.fill()
    if skirt:
        conic(ctx, cx, cy, r, spun(shade(body, 1.25), amount=0.5), 64)
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.set_line_width(max(1, r * 0.03))
        circle(ctx, cx, cy, r)
        ctx.stroke()
    br = r * (0.8 if skirt else 1.0)
    # knurled body
    ctx.set_source(radial(cx - br * 0.3, cy - br * 0.35, br * 0.1, br * 1.1,
                          [(0, shade(body, 1.6)), (0.7, body), (1, shade(body, 0.6))]))
    circle(ctx, cx, cy, br)
    ctx.fill()
    for i in range(ridges):
        a = 2 * math.pi * i / ridges
        lit = 0.5 + 0.5 * math.cos(a + 2.3)
        ctx.set_source_rgba(1, 1, 1, 0.05 + 0.2 * lit)
        ctx.set_line_width(max(0.8, br * 0.035))
        ctx.move_to(cx + br * 0.8 * math.cos(a), cy + br * 0.8 * math.sin(a))
        ctx.line_to(cx + br * 0.98 * math.cos(a), cy + br * 0.98 * math.sin(a))
        ctx.stroke()
    # spun cap
    cr = br * 0.72
    ctx.set_source_rgba(0, 0, 0, 0.45)
    circle(ctx, cx, cy + cr * 0.04, cr * 1.03)
    ctx.fill()
    conic(ctx, cx, cy, cr, spun(cap, amount=0.4), 72)
    ctx.set_source(radial(cx - cr * 0.35, cy - cr * 0.4, 0, cr * 0.9,
                          [(0, (1, 1, 1, 0.35)), (1, (1, 1, 1, 0))]))
    circle(ctx, cx, cy, cr)
    ctx.fill()
    # pointer
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(max(1.5, r * 0.09))
    ctx.set_source_rgba(*pointer)
    sx, sy = math.sin(angle), -math.cos(angle)
    ctx.move_to(cx + sx * cr * 0.25, cy + sy * cr * 0.25)
    ctx.line_to(cx + sx * br * 0.95, cy + sy * br * 0.95)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)


def scale_marks(ctx, cx, cy, r, colour, count=11, start=-2.4, end=2.4, width=2.0, length=None):
    length = length or r * 0.12
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(width)
    for i in range(count):
        a = start + (end - start) * i / (count - 1)
        sx, sy = math.sin(a), -math.cos(a)
        l = length * (1.5 if i in (0, count - 1, count // 2) else 1.0)
        ctx.move_to(cx + sx * r, cy + sy * r)
        ctx.line_to(cx + sx * (r + l), cy + sy * (r + l))
        ctx.stroke()


def jewel(ctx, cx, cy, r, colour, lit=True):
    """A jewel pilot lamp in a chrome bezel."""
    conic(ctx, cx, cy, r * 1.45, spun((0.75, 0.73, 0.70, 1), amount=0.5), 48)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    circle(ctx, cx, cy, r * 1.05)
    ctx.fill()
    glow = 1.0 if lit else 0.35
    ctx.set_source(radial(cx - r * 0.2, cy - r * 0.3, 0, r,
                          [(0, shade(colour, 1 + 0.6 * glow)), (0.6, shade(colour, 0.6 + 0.4 * glow)),
                           (1, shade(colour, 0.35))]))
    circle(ctx, cx, cy, r)
    ctx.fill()
    for i in range(6):
        a = i * math.pi / 3
        ctx.set_source_rgba(1, 1, 1, 0.12)
        ctx.move_to(cx, cy)
        ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
        ctx.line_to(cx + r * math.cos(a + 0.5), cy + r * math.sin(a + 0.5))
        ctx.close_path()
        ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.8)
    circle(ctx, cx - r * 0.35, cy - r * 0.4, r * 0.18)
    ctx.fill()


def hex_nut(ctx, cx, cy, r, metal=(0.74, 0.72, 0.68, 1)):
    pts = [(cx + r * math.cos(math.pi / 6 + i * math.pi / 3), cy + r * math.sin(math.pi / 6 + i * math.pi / 3))
           for i in range(6)]
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    ctx.set_source(linear(cx - r, cy - r, cx + r, cy + r,
                          [(0, shade(metal, 1.35)), (0.5, metal), (1, shade(metal, 0.55))]))
    ctx.fill_preserve()
    ctx.set_source_rgba(0, 0, 0, 0.4)
    ctx.set_line_width(max(0.8, r * 0.05))
    ctx.stroke()


def jack(ctx, cx, cy, r):
    """A quarter-inch socket: nut, washer and the dark hole."""
    hex_nut(ctx, cx, cy, r)
    conic(ctx, cx, cy, r * 0.72, spun((0.8, 0.78, 0.74, 1), amount=0.45), 40)
    ctx.set_source(radial(cx, cy - r * 0.1, 0, r * 0.42, [(0, (0.02, 0.02, 0.02, 1)), (1, (0.16, 0.15, 0.14, 1))]))
    circle(ctx, cx, cy, r * 0.42)
    ctx.fill()


def toggle(ctx, cx, cy, r, up=True):
    hex_nut(ctx, cx, cy, r)
    conic(ctx, cx, cy, r * 0.6, spun((0.8, 0.78, 0.74, 1), amount=0.5), 32)
    d = -1 if up else 1
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgba(0, 0, 0, 0.3)
    ctx.set_line_width(r * 0.5)
    ctx.move_to(cx + r * 0.15, cy + r * 0.15)
    ctx.line_to(cx + r * 0.25, cy + d * r * 1.5 + r * 0.2)
    ctx.stroke()
    ctx.set_source(linear(cx - r * 0.3, 0, cx + r * 0.3, 0,
                          [(0, (0.6, 0.58, 0.55, 1)), (0.4, (0.97, 0.96, 0.94, 1)), (1, (0.45, 0.43, 0.4, 1))]))
    ctx.set_line_width(r * 0.42)
    ctx.move_to(cx, cy)
    ctx.line_to(cx, cy + d * r * 1.5)
    ctx.stroke()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)


def footswitch(ctx, cx, cy, r):
    hex_nut(ctx, cx, cy, r * 1.35, (0.62, 0.6, 0.57, 1))
    ctx.set_source(radial(cx, cy + r * 0.25, r * 0.6, r * 1.25, [(0, (0, 0, 0, 0.5)), (1, (0, 0, 0, 0))]))
    circle(ctx, cx, cy + r * 0.25, r * 1.25)
    ctx.fill()
    conic(ctx, cx, cy, r, spun((0.78, 0.77, 0.74, 1), amount=0.5), 64)
    conic(ctx, cx, cy, r * 0.72, spun((0.86, 0.85, 0.82, 1), light=-1.2, amount=0.35), 64)
    ctx.set_source(radial(cx - r * 0.3, cy - r * 0.35, 0, r * 0.7, [(0, (1, 1, 1, 0.55)), (1, (1, 1, 1, 0))]))
    circle(ctx, cx, cy, r * 0.72)
    ctx.fill()
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.set_line_width(max(1, r * 0.04))
    circle(ctx, cx, cy, r * 0.72)
    ctx.stroke()


def weave(ctx, x, y, w, h, base, thread, pitch=6.0, alpha=0.35):
    """Grille cloth: a base colour crossed by fine light and dark threads."""
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    ctx.set_source_rgba(*base)
    ctx.paint()
    ctx.set_line_width(pitch * 0.38)
    n = int(w / pitch) + 2
    for i in range(n):
        ctx.set_source_rgba(thread[0], thread[1], thread[2], alpha * (0.7 if i % 2 else 1.0))
        ctx.move_to(x + i * pitch, y)
        ctx.line_to(x + i * pitch, y + h)
        ctx.stroke()
    m = int(h / pitch) + 2
    for j in range(m):
        ctx.set_source_rgba(0, 0, 0, alpha * 0.55)
        ctx.move_to(x, y + j * pitch + pitch / 2)
        ctx.line_to(x + w, y + j * pitch + pitch / 2)
        ctx.stroke()
    ctx.restore()


def wood(ctx, x, y, w, h, base, dark, seed=1, lines=70, horizontal=True, amplitude=1.0, strength=1.0):
    """Wood veneer: a base tone with wavy grain lines of slowly varying weight."""
    rng = np.random.default_rng(seed)
    ctx.save()
    ctx.rectangle(x, y, w, h)
    ctx.clip()
    ctx.set_source(linear(x, y, x, y + h, [(0, shade(base, 1.08)), (0.5, base), (1, shade(base, 0.9))]))
    ctx.paint()
    span = h if horizontal else w
    length = w if horizontal else h
    for i in range(lines):
        off = (i + rng.random()) * span / lines
        amp = (2 + rng.random() * span / lines * 1.6) * amplitude
        freq = 1.5 + rng.random() * 2.5
        phase = rng.random() * 6.28
        ctx.set_source_rgba(dark[0], dark[1], dark[2], (0.08 + rng.random() * 0.22) * strength)
        ctx.set_line_width(0.8 + rng.random() * 2.6)
        steps = 60
        for k in range(steps + 1):
            t = k / steps
            along = t * length
            across = off + amp * math.sin(freq * 2 * math.pi * t + phase) + amp * 0.4 * math.sin(7.3 * t + phase * 2)
            px, py = (x + along, y + across) if horizontal else (x + across, y + along)
            if k == 0:
                ctx.move_to(px, py)
            else:
                ctx.line_to(px, py)
        ctx.stroke()
    ctx.restore()


def cable(ctx, pts, width, colour, plug_end=None):
    """A cable along a smooth curve through pts (list of points)."""
    def path():
        ctx.move_to(*pts[0])
        for i in range(1, len(pts)):
            p0 = pts[i - 1]
            p1 = pts[i]
            pm = pts[i - 2] if i >= 2 else p0
            pn = pts[i + 1] if i + 1 < len(pts) else p1
            c1 = (p0[0] + (p1[0] - pm[0]) / 6, p0[1] + (p1[1] - pm[1]) / 6)
            c2 = (p1[0] - (pn[0] - p0[0]) / 6, p1[1] - (pn[1] - p0[1]) / 6)
            ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p1[0], p1[1])
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    path()
    ctx.set_source_rgba(*shade(colour, 0.45))
    ctx.set_line_width(width)
    ctx.stroke()
    path()
    ctx.set_source_rgba(*colour)
    ctx.set_line_width(width * 0.72)
    ctx.stroke()
    ctx.save()
    ctx.translate(-width * 0.12, -width * 0.16)
    path()
    ctx.set_source_rgba(1, 1, 1, 0.22)
    ctx.set_line_width(width * 0.18)
    ctx.stroke()
    ctx.restore()
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)


def plug(ctx, x, y, length, width, angle, colour=(0.12, 0.11, 0.1, 1), ring=(0.8, 0.66, 0.38, 1)):
    """A quarter-inch plug body whose tip points along angle from (x, y)."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    rounded(ctx, -length, -width / 2, length, width, width * 0.3)
    ctx.set_source(linear(0, -width / 2, 0, width / 2,
                          [(0, shade(colour, 2.2)), (0.35, shade(colour, 1.4)), (1, shade(colour, 0.6))]))
    ctx.fill()
    rounded(ctx, -length * 0.28, -width * 0.55, length * 0.16, width * 1.1, 2)
    ctx.set_source(linear(0, -width / 2, 0, width / 2,
                          [(0, shade(ring, 1.5)), (0.4, ring), (1, shade(ring, 0.5))]))
    ctx.fill()
    ctx.restore()
