#!/usr/bin/python3
"""Draws the scene's four images and its palette into assets/*.png.

A developer's tool, not part of the build: the build reads the committed PNGs
(tools/asset_pack.cpp packs them). Run it again after changing the art here:

    tools/make_art.py            # writes assets/
    tools/make_art.py --out DIR  # writes somewhere else, to compare

Needs Python 3 with Pillow (Debian: python3-pil) and the DejaVu fonts
(fonts-dejavu-core). Same Pillow and FreeType, same bytes: nothing here is
random but a seeded generator.

Every image is an 8-bit indexed PNG carrying the whole 256-entry palette; index 0
is the transparent background. Palette components are 6-bit DAC values stored as
round(v * 255 / 63), which asset_pack turns back exactly.
"""

import argparse
import math
import os
import random

from PIL import Image, ImageDraw, ImageFont

WORD = "JOVRE"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"
SUPER = 8  # letters are drawn this many times larger, then boxed down


# ---- palette ---------------------------------------------------------------

def ramp(a, b, n):
    """n colours from a to b inclusive, rounded to 6-bit components."""
    return [tuple(round(a[c] + (b[c] - a[c]) * k / (n - 1)) for c in range(3)) for k in range(n)]


def make_palette():
    p = [None] * 256
    # 0-15: the text mode's sixteen colours, so the stars match the page's blue and magenta.
    text = [(0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42), (42, 0, 0), (42, 0, 42), (42, 21, 0),
            (42, 42, 42), (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63), (63, 21, 21),
            (63, 21, 63), (63, 63, 21), (63, 63, 63)]
    p[0:16] = text
    # 16-31: greys from white down; 28 is the dim grey of the ball reflection's spot.
    p[16:32] = [(v, v, v) for v in (round(63 - 3.75 * k) for k in range(16))]
    # 32-47: the ball's reds, bright to dark.
    p[32:48] = [(r, 0, 0) for r in (63, 59, 56, 53, 50, 47, 44, 41, 38, 34, 31, 28, 25, 22, 19, 16)]
    # 48-55: pink into pure red (the ball's highlight is 49, 50, 53, 54).
    p[48:56] = [(63, g, g) for g in (53, 46, 39, 31, 24, 16, 8, 0)]
    # 56-63: orange to the dark orange of the logo's specks.
    p[56:64] = ramp((63, 47, 0), (39, 19, 0), 8)
    # 64-159: six hues, each from full down to a quarter.
    hues = [(63, 63, 0), (0, 63, 0), (0, 63, 63), (0, 0, 63), (32, 0, 63), (63, 0, 63)]
    for i, h in enumerate(hues):
        p[64 + 16 * i:80 + 16 * i] = ramp(h, tuple(round(c / 4) for c in h), 16)
    # 160-191: steel blue and olive.
    p[160:176] = ramp((40, 48, 63), (8, 10, 16), 16)
    p[176:192] = ramp((48, 52, 24), (10, 12, 4), 16)
    # 192-217: warm browns that run on into the reflection's browns.
    p[192:218] = ramp((48, 36, 22), (25, 17, 9), 26)
    # 218-223: the logo reflection, 223 also a speck in the logo.
    p[218:224] = [(23, 16, 8), (21, 15, 7), (18, 14, 6), (16, 12, 6), (14, 11, 5), (10, 8, 3)]
    # 224-231: pale gold, then the logo's golds from light to dark.
    p[224] = (63, 58, 28)
    p[225:232] = [(59, 52, 16), (59, 48, 12), (52, 40, 8), (48, 32, 4), (40, 24, 0), (36, 16, 4),
                  (32, 12, 0)]
    # 232-254: the gold dying away to black; 255: white.
    p[232:255] = ramp((30, 11, 0), (1, 0, 0), 23)
    p[255] = (63, 63, 63)
    assert all(c is not None and all(0 <= v <= 63 for v in c) for c in p)
    return p


def png_palette(p):
    return [round(v * 255 / 63) for rgb in p for v in rgb]


# ---- lettering ---------------------------------------------------------------

def letter(ch, font):
    im = Image.new("L", (font.size * 2, font.size * 2), 0)
    ImageDraw.Draw(im).text((font.size // 4, 0), ch, font=font, fill=255)
    return im.crop(im.getbbox())


def word_mask(width, height, gap):
    """The word filling a width x height box exactly: each letter stretched to the
    box's height (the J's tail too), the row evened out to the box's width."""
    font = ImageFont.truetype(FONT, 50 * SUPER)
    glyphs = [letter(ch, font) for ch in WORD]
    H = height * SUPER
    natural = [g.width * H / g.height for g in glyphs]
    room = width * SUPER - gap * SUPER * (len(WORD) - 1)
    k = room / sum(natural)
    canvas = Image.new("L", (width * SUPER, H), 0)
    x = 0.0
    for g, w in zip(glyphs, natural):
        canvas.paste(g.resize((round(w * k), H), Image.LANCZOS), (round(x), 0))
        x += w * k + gap * SUPER
    small = canvas.resize((width, height), Image.BOX)
    m = [[small.getpixel((x, y)) >= 110 for x in range(width)] for y in range(height)]
    return m


def noise_field(width, height, cell_w, cell_h, rng):
    """Smooth value noise in -1..1: random corners, bilinear between them."""
    gw, gh = width // cell_w + 2, height // cell_h + 2
    grid = [[rng.uniform(-1, 1) for _ in range(gw)] for _ in range(gh)]

    def at(x, y):
        fx, fy = x / cell_w, y / cell_h
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        a = grid[iy][ix] * (1 - tx) + grid[iy][ix + 1] * tx
        b = grid[iy + 1][ix] * (1 - tx) + grid[iy + 1][ix + 1] * tx
        return a * (1 - ty) + b * ty

    return at


def place(mask, width, height, left, top):
    """An image's pixels (all 0) with `mask`'s ink put at (left, top)."""
    px = [[0] * width for _ in range(height)]
    cells = []
    for y, row in enumerate(mask):
        for x, ink in enumerate(row):
            if ink:
                cells.append((left + x, top + y))
    return px, cells


def logo(rng):
    W, H = 171, 38
    mask = word_mask(169, 37, 5)  # columns 2-170, rows 1-37
    px, cells = place(mask, W, H, 2, 1)
    inside = set(cells)
    grain = noise_field(W, H, 5, 3, rng)
    fine = noise_field(W, H, 2, 1, rng)
    for x, y in cells:
        t = (y - 1) / 36 * 6  # light gold at the top, dark gold at the bottom
        t += 0.9 * grain(x, y) + 0.5 * fine(x, y)  # hammered texture
        t += 0.35 * math.sin(x * 0.9 + y * 1.7)  # a fine diagonal brushing
        if (x, y - 1) not in inside:
            t -= 1.5  # lit top edges
        if (x, y + 1) not in inside:
            t += 1.2  # shaded bottom edges
        if (x - 1, y) not in inside:
            t -= 0.5
        px[y][x] = 225 + max(0, min(6, round(t)))
    # A few dark specks, away from the edges so they read as flecks in the metal.
    solid = [c for c in cells
             if all((c[0] + dx, c[1] + dy) in inside for dx in (-1, 0, 1) for dy in (-1, 0, 1))]
    rng.shuffle(solid)
    for i, (x, y) in enumerate(solid[:15]):
        px[y][x] = (63, 44, 223)[i % 3]
    return W, H, px


def logo_reflection(rng):
    W, H = 199, 36
    mask = word_mask(197, 35, 6)[::-1]  # columns 1-197, rows 1-35, upside down
    # Row 34 lies on screen row 131, the top row of the frame loop's reflection region
    # (screen columns 130-154, image columns 70-94), which the loop repaints from a buffer
    # that holds no logo reflection. There the V's two feet run together into one ripple
    # from image column 73 on, with nothing left of it inside the region, so the loop
    # clears that row from screen column 133 to the region's right edge.
    waterline = mask[33]  # mask column c is image column c + 1
    for c in range(69, 72):
        waterline[c] = False
    for c in range(72, 111):
        waterline[c] = True
    px, cells = place(mask, W, H, 1, 1)
    grain = noise_field(W, H, 7, 2, rng)
    flecks = noise_field(W, H, 3, 1, rng)
    for x, y in cells:
        depth = (y - 1) / 34  # brightest next to the lettering, darkest furthest off
        t = depth * 5 + 0.8 * grain(x, y)
        wave = math.sin(y * 2.1 + math.sin(x * 0.11) * 1.6)  # ripples on the water
        t += 0.9 * wave
        level = max(0, min(5, round(t)))
        px[y][x] = 218 + level
        if wave > 0.85 and depth > 0.3 and flecks(x, y) > 0.25:
            px[y][x] = 47  # the ripples' crests catch a little of the ball's red
    return W, H, px


# ---- the ball --------------------------------------------------------------

def ellipse_cells(cx, cy, rx, ry, width, height):
    """Pixels whose centres lie inside the ellipse, with their normalised offsets."""
    out = []
    for y in range(height):
        for x in range(width):
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1:
                out.append((x, y, dx, dy))
    return out


def lit(dx, dy, light):
    dz = math.sqrt(max(0.0, 1 - dx * dx - dy * dy))
    n = math.sqrt(sum(c * c for c in light))
    return max(0.0, (dx * light[0] + dy * light[1] + dz * light[2]) / n)


def ball():
    W, H = 21, 15
    px = [[0] * W for _ in range(H)]
    cells = ellipse_cells(10, 7.5, 9, 6.5, W, H)  # columns 1-18, rows 1-13
    light = (0.8, -0.45, 0.45)  # from the right, a little above
    shade = [lit(dx, dy, light) for _, _, dx, dy in cells]
    lo, hi = min(shade), max(shade)
    for (x, y, _, _), s in zip(cells, shade):
        px[y][x] = 32 + round(15 * (1 - (s - lo) / (hi - lo)))  # 32 bright ... 47 dark
    for x, y, _, _ in cells:
        d = math.hypot(x - 13.3, (y - 3.3) * 1.2)  # the highlight, near the top right
        for limit, colour in ((0.5, 49), (1.05, 50), (1.7, 53), (2.4, 54)):
            if d < limit:
                px[y][x] = colour
                break
    return W, H, px


def ball_reflection():
    W, H = 24, 18
    px = [[0] * W for _ in range(H)]
    cells = ellipse_cells(12.5, 8.5, 10.5, 7.5, W, H)  # columns 2-22, rows 1-15
    light = (0.8, 0.45, 0.45)  # the ball's light, seen upside down
    for x, y, dx, dy in cells:
        level = 2 - min(2, int(lit(dx, dy, light) * 3.2))
        if y % 3 == 0:
            level = min(2, level + 1)  # ripple lines
        px[y][x] = 45 + level
    # The dim spot, low on the left.
    for (x, y), colour in (((6, 12), 28), ((7, 12), 218), ((6, 11), 218), ((5, 12), 219),
                           ((6, 13), 219), ((7, 13), 219)):
        px[y][x] = colour
    return W, H, px


# ---- output ------------------------------------------------------------------

def save(path, image, palette):
    W, H, px = image
    im = Image.new("P", (W, H), 0)
    im.putdata([v for row in px for v in row])
    im.putpalette(png_palette(palette))
    im.save(path, transparency=0)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "assets"))
    out = ap.parse_args().out
    os.makedirs(out, exist_ok=True)
    palette = make_palette()
    rng = random.Random(1994)
    images = {
        "ball.png": ball(),
        "ball_reflection.png": ball_reflection(),
        "logo.png": logo(rng),
        "logo_reflection.png": logo_reflection(rng),
    }
    for name, image in images.items():
        save(os.path.join(out, name), image, palette)


if __name__ == "__main__":
    main()
