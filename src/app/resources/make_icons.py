#!/usr/bin/env python3
"""Draws the program's icon and toolbar images into icons/ (PNG, RGBA).

The icon shows what the program does: a red and a blue polygon whose common part is
drawn in violet. Run it again after changing a drawing; the PNGs are kept in git.
"""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, 0..255."""
    raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def inside(poly, x, y):
    hit = False
    n = len(poly)
    for i in range(n):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def edge_distance(poly, x, y):
    best = 1e9
    n = len(poly)
    for i in range(n):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        best = min(best, ((x - px) ** 2 + (y - py) ** 2) ** 0.5)
    return best


RED = (214, 40, 40)
BLUE = (40, 80, 214)
VIOLET = (140, 50, 170)
INK = (40, 30, 50)


def app_icon(size):
    # Shapes on a unit square, scaled to the icon size.
    red = [(0.06, 0.30), (0.58, 0.08), (0.70, 0.62), (0.18, 0.82)]
    blue = [(0.40, 0.22), (0.96, 0.46), (0.52, 0.96)]
    line = 1.2 / size  # outline width: about one pixel at any size
    samples = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    a, b = inside(red, x, y), inside(blue, x, y)
                    if not (a or b):
                        continue
                    if (a and edge_distance(red, x, y) < line) or (b and edge_distance(blue, x, y) < line):
                        colour = INK
                    elif a and b:
                        colour = VIOLET
                    else:
                        colour = RED if a else BLUE
                    for k in range(3):
                        acc[k] += colour[k]
                    acc[3] += 255
            count = samples * samples
            alpha = acc[3] / count
            if alpha == 0:
                row.append((0, 0, 0, 0))
            else:
                covered = acc[3] / 255
                row.append(tuple(int(round(acc[k] / covered)) for k in range(3)) + (int(round(alpha)),))
        rows.append(row)
    return rows


# Toolbar buttons, 16 x 15: '.' clear, letters from the palette below.
BUTTON_COLOURS = {"g": (30, 150, 60, 255), "k": (40, 40, 40, 255), "b": (40, 80, 214, 255),
                  "w": (255, 255, 255, 255)}

PLAY_STOP = [
    "................",
    "..g.............",
    "..gg............",
    "..ggg...........",
    "..gggg..........",
    "..ggggg...kkkkk.",
    "..gggggg..kkkkk.",
    "..ggggggg.kkkkk.",
    "..gggggg..kkkkk.",
    "..ggggg...kkkkk.",
    "..gggg..........",
    "..ggg...........",
    "..gg............",
    "..g.............",
    "................",
]

HELP = [
    ".....bbbbbb.....",
    "...bbbbbbbbbb...",
    "..bbbbwwwwbbbb..",
    ".bbbbwwbbwwbbbb.",
    ".bbbbbbbbwwbbbb.",
    "bbbbbbbbwwbbbbbb",
    "bbbbbbbwwbbbbbbb",
    "bbbbbbwwbbbbbbbb",
    "bbbbbbwwbbbbbbbb",
    ".bbbbbbbbbbbbbb.",
    ".bbbbbwwbbbbbbb.",
    "..bbbbwwbbbbbb..",
    "...bbbbbbbbbb...",
    ".....bbbbbb.....",
    "................",
]


def button(art):
    return [[BUTTON_COLOURS.get(c, (0, 0, 0, 0)) for c in line] for line in art]


def main():
    os.makedirs(HERE, exist_ok=True)
    for size in (16, 32, 48, 128):
        write_png(os.path.join(HERE, f"quilmora-{size}.png"), size, size, app_icon(size))
    write_png(os.path.join(HERE, "play-stop.png"), 16, 15, button(PLAY_STOP))
    write_png(os.path.join(HERE, "help.png"), 16, 15, button(HELP))


if __name__ == "__main__":
    main()
