#!/usr/bin/env python3
"""Draws the module's own bitmaps and cursors into res/pictures/.

Every picture is made here from simple geometry (no outside artwork), so the
files can be rebuilt at any time:  python3 res/make_pictures.py
Bitmaps are 24-bit bottom-up BMPs, cursors 32 x 32 monochrome CUR files.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
from bmp24 import bmp24  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
MAGENTA = (255, 0, 255)


def write_bmp(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b) with y counted from the top."""
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bmp24(width, height, pixel))


def write_cur(name, hot_x, hot_y, shape):
    """shape(x, y) -> 'B' black, 'W' white or None (transparent)."""
    size = 32
    xor_rows, and_rows = [], []
    for y in range(size - 1, -1, -1):
        xor_bits = and_bits = 0
        for x in range(size):
            v = shape(x, y)
            bit = 1 << (31 - x)
            if v is None:
                and_bits |= bit
            elif v == "W":
                xor_bits |= bit
        xor_rows.append(struct.pack(">I", xor_bits))
        and_rows.append(struct.pack(">I", and_bits))
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = info + palette + b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + entry + image)


def arrow_up(x, y):
    """An arrow pointing up with its tip at (16, 0): black, white rim."""
    def inside(px, py, grow):
        head = py <= 14 + grow and abs(px - 16) <= py + grow
        shaft = 14 <= py <= 30 + grow and abs(px - 16) <= 3 + grow
        return head or shaft
    if inside(x, y, 0):
        return "B"
    if inside(x, y, 1):
        return "W"
    return None


def rotate(shape, quarter_turns):
    def turned(x, y):
        for _ in range(quarter_turns):
            x, y = y, 31 - x
        return shape(x, y)
    return turned


def crosshair(x, y):
    d = math.hypot(x - 15, y - 15)
    if abs(d - 10) < 0.8 or ((x == 15 or y == 15) and d <= 14 and d >= 3):
        return "B"
    if abs(d - 10) < 1.8 or ((abs(x - 15) == 1 or abs(y - 15) == 1) and 3 <= d <= 14):
        return "W"
    return None


def toolbox(x, y):
    # A globe with a track: blue disc, green land band, red track dot.
    d = math.hypot(x - 7.5, y - 7)
    if d > 7:
        return (192, 192, 192)
    if abs(y - 7 - (x - 7.5) * 0.4) < 1.5:
        return (0, 160, 0)
    if abs(x - 11) < 1.5 and abs(y - 4) < 1.5:
        return (220, 0, 0)
    return (0, 96, 200)


def empty_map(x, y):
    # A folded map sheet with a cross: grey frame, light fill.
    if x in (2, 29) or y in (4, 27):
        return (96, 96, 96) if 2 <= x <= 29 and 4 <= y <= 27 else WHITE
    if 2 < x < 29 and 4 < y < 27:
        if x in (11, 20):
            return (160, 160, 160)
        if abs((x - 2) - (y - 4) * 27 / 23) < 1 or abs((29 - x) - (y - 4) * 27 / 23) < 1:
            return (200, 0, 0)
        return (235, 235, 220)
    return WHITE


def row_header(x, y):
    v = 250 - y * 3
    return (v, v, min(255, v + 5))


def analysis_icon(x, y):
    # Two cursor lines with a span arrow between them, on white.
    if x in (3, 16) and 2 <= y <= 24:
        return (0, 0, 200)
    if y == 13 and 4 <= x <= 15:
        return (0, 0, 0)
    if abs(y - 13) == abs(x - 5) and x <= 7 or abs(y - 13) == abs(14 - x) and x >= 12:
        return (0, 0, 0)
    return WHITE


MAP_COLOURS = [(0, 90, 180), (0, 150, 60), (200, 120, 0), (150, 0, 150), (0, 140, 160)]


def map_chooser(x, y):
    i, cx = divmod(x, 18)
    colour = MAP_COLOURS[i]
    if 2 <= cx <= 15 and 2 <= y <= 15:
        if cx in (2, 15) or y in (2, 15):
            return (64, 64, 64)
        if (cx + y + i) % 5 == 0:
            return WHITE if i == 1 else (255, 255, 255 - 40 * i)
        return colour
    return WHITE


def row_buttons(x, y):
    i, cx = divmod(x, 16)
    # Each button: a frame and a symbol whose shape follows the index.
    if cx in (1, 14) and 1 <= y <= 14 or y in (1, 14) and 1 <= cx <= 14:
        return (96, 96, 96)
    if 2 <= cx <= 13 and 2 <= y <= 13:
        kind = i % 4
        if kind == 0 and y in (7, 8) and 4 <= cx <= 11:  # minus
            return BLACK
        if kind == 1 and (y in (7, 8) and 4 <= cx <= 11 or cx in (7, 8) and 4 <= y <= 11):
            return BLACK  # plus
        if kind == 2 and abs(cx - 7.5) + abs(y - 7.5) <= 4:  # diamond
            return (200, 0, 0) if i < 10 else (0, 120, 0)
        if kind == 3 and 5 <= cx <= 10 and 5 <= y <= 10:  # square
            return (0, 0, 200) if i < 10 else (120, 120, 0)
        return (230, 230, 230)
    return MAGENTA


def location_icon(x, y):
    # A map pin on white (white is the transparent colour of location icons).
    if (x - 7.5) ** 2 + (y - 5.5) ** 2 <= 16:
        return (255, 255, 255) if (x - 7.5) ** 2 + (y - 5.5) ** 2 <= 2.5 else (200, 0, 0)
    if 9 <= y <= 14 and abs(x - 7.5) <= (14 - y) * 0.6:
        return (200, 0, 0)
    return (255, 255, 255)


def figra_substitute(x, y):
    # A broken picture: a grey frame on white with a red diagonal cross.
    if x in (0, 31) or y in (0, 31):
        return (128, 128, 128)
    if abs(x - y) <= 1 or abs(x + y - 31) <= 1:
        return (200, 0, 0)
    return WHITE


FACE = (192, 192, 192)


def toolbar(x, y):
    """The command pictures, 16 x 15 each, on the button face colour."""
    i, cx = divmod(x, 16)
    blue, green, red, dark = (0, 64, 200), (0, 140, 0), (200, 0, 0), (48, 48, 48)
    if i == 0:  # signal assignment: a plug
        if 3 <= cx <= 12 and 6 <= y <= 10 or cx in (5, 10) and 2 <= y <= 5 or 7 <= cx <= 8 and y >= 11:
            return dark
    elif i == 1:  # track options: a pen over a line
        if y == 12 and 2 <= cx <= 13 or abs((14 - y) - cx) <= 1 and 4 <= cx <= 12:
            return blue if y != 12 else dark
    elif i == 2:  # tracks: a dotted path
        if abs(y - (12 - cx * 0.6)) < 1.2 and cx % 3 != 2:
            return red
    elif i == 3:  # info pane: a window with rows
        if cx in (1, 14) and 1 <= y <= 13 or y in (1, 13) and 1 <= cx <= 14:
            return dark
        if 3 <= cx <= 6 and y in (4, 7, 10):
            return blue
    elif i == 4:  # all: four corner arrows
        if (cx in (1, 14) and (y <= 4 or y >= 10)) or (y in (1, 13) and (cx <= 4 or cx >= 11)):
            return dark
    elif i in (5, 6):  # zoom in, zoom out: a lens with plus or minus
        d = math.hypot(cx - 6.5, y - 6.5)
        if 4.2 <= d <= 5.5 or (cx - y == 0 and 10 <= cx <= 14):
            return dark
        if y == 6 and 4 <= cx <= 9 or i == 5 and cx == 6 and 4 <= y <= 9:
            return blue
    elif 7 <= i <= 10:  # north, south, west, east: an arrow
        u, v = cx - 7.5, y - 7
        if i == 8:
            v = -v
        elif i == 9:
            u, v = v, u
        elif i == 10:
            u, v = -v, -u
        if v <= -1 and abs(u) <= v + 6.5 or -1 <= v <= 6 and abs(u) <= 1.5:
            return green
    elif i == 11:  # locations: a pin
        if (cx - 7.5) ** 2 + (y - 5) ** 2 <= 12 or 8 <= y <= 13 and abs(cx - 7.5) <= (13 - y) * 0.5:
            return red
    return FACE


# Dash patterns of the line styles 1 to 5 (pixels on, off, ...).
LINE_PATTERNS = {1: [20], 2: [5, 2], 3: [1, 2], 4: [5, 2, 1, 2], 5: [5, 2, 1, 2, 1, 2]}


def line_styles(x, y):
    """The track line styles 0 to 5, 20 x 16 each, on white (the mask)."""
    i, cx = divmod(x, 20)
    if i == 0 or y not in (7, 8) or not 2 <= cx <= 17:
        return WHITE
    pattern = LINE_PATTERNS[i]
    pos = (cx - 2) % sum(pattern)
    for k, length in enumerate(pattern):
        if pos < length:
            return BLACK if k % 2 == 0 else WHITE
        pos -= length
    return WHITE


def mark_types(x, y):
    """The mark shapes 0 to 14, 20 x 16 each, black outlines, grey fill, on white."""
    i, cx = divmod(x, 20)
    u, v = cx - 10, y - 8
    fill = (128, 128, 128)
    square, ring = max(abs(u), abs(v)), math.hypot(u, v)
    if i == 1 and square <= 1:
        return BLACK
    if i in (2, 3) and square <= 4:
        return BLACK if square == 4 else (fill if i == 3 else WHITE)
    if i in (4, 5) and ring <= 5:
        return BLACK if ring > 4 else (fill if i == 5 else WHITE)
    if 6 <= i <= 9:
        w = v if i <= 7 else -v
        if -3 <= w <= 3 and abs(u) <= (w + 3) * 1.0:
            edge = w == 3 or abs(u) > (w + 3) * 1.0 - 1.2
            return BLACK if edge else (fill if i in (7, 9) else WHITE)
    if i == 10 and (u == 0 and abs(v) <= 4 or v == 0 and abs(u) <= 4):
        return BLACK
    if i in (11, 12) and abs(u) <= 5 and (abs(u) == abs(v) or i == 12 and (u == 0 or v == 0)):
        return BLACK
    if i == 13 and u == 0 and abs(v) <= 4:
        return BLACK
    if i == 14 and v == 0 and abs(u) <= 4:
        return BLACK
    return WHITE


def figra_sources(x, y):
    """Three 20 x 20 cells of the source list: no source, a device, a file."""
    i, u, v = x // 20, x % 20, y
    if i == 0 and (u - 10) ** 2 + (v - 10) ** 2 <= 9:
        return (128, 128, 128)
    if i == 1:
        # A measuring device: a box with a cable.
        if 3 <= u <= 16 and 5 <= v <= 13:
            return (0, 96, 192) if 4 <= u <= 15 and 6 <= v <= 12 else BLACK
        if 9 <= u <= 10 and 14 <= v <= 17:
            return BLACK
    if i == 2:
        # A file: a page with a folded corner.
        if 4 <= u <= 15 and 2 <= v <= 17 and not (u > 11 and v < 6 and u - 11 > v - 2):
            edge = u in (4, 15) or v in (2, 17) or (u > 11 and v < 6 and u - 11 == v - 2)
            return BLACK if edge else (255, 255, 224)
        if 7 <= u <= 12 and v in (8, 11, 14):
            return (64, 64, 64)
    return WHITE


def figra_tree(x, y):
    """20 x 20 cells of the template tree: the objects root, the selections
    root, a selection, the sources root, a source, then one cell per object
    TYPE 1 to 38 (cell TYPE + 4), its shape by the kind's family."""
    i, u, v = x // 20, x % 20, y
    if i == 0:  # objects: a square and a circle
        if 2 <= u <= 9 and 2 <= v <= 9:
            return (0, 128, 0)
        if (u - 13) ** 2 + (v - 13) ** 2 <= 20:
            return (192, 0, 0)
    elif i == 1:  # selections: a list
        if 3 <= u <= 16 and v in (4, 5, 9, 10, 14, 15):
            return (0, 0, 160)
    elif i == 2:  # a selection: a tick
        if (u >= 4 and u <= 8 and v == u + 4) or (u >= 8 and u <= 16 and v == 20 - u):
            return (0, 128, 0)
    elif i == 3:  # sources: a stack
        if 3 <= u <= 16 and v in (5, 6, 10, 11, 15, 16):
            return (96, 64, 0)
    elif i == 4:
        return figra_sources(20 + u, v)
    elif 5 <= i <= 42:
        kind = i - 4
        colour = ((kind * 67) % 200, (kind * 131) % 200, (kind * 29) % 200)
        family = kind % 6
        cu, cv = u - 10, v - 10
        if family == 0 and abs(cu) <= 6 and abs(cv) <= 6 and (abs(cu) == 6 or abs(cv) == 6):
            return colour
        if family == 1 and cu * cu + cv * cv <= 40:
            return colour
        if family == 2 and (cu == cv or cu == -cv) and abs(cu) <= 6:
            return colour
        if family == 3 and abs(cv - (cu * cu) // 6 + 3) <= 1 and abs(cu) <= 7:
            return colour
        if family == 4 and cv >= -6 and cv <= 6 and abs(cu) <= (cv + 6) // 2:
            return colour
        if family == 5 and (abs(cu) <= 1 or abs(cv) <= 1) and abs(cu) <= 7 and abs(cv) <= 7:
            return colour
    return WHITE


def main():
    os.makedirs(OUT, exist_ok=True)
    write_bmp("navrel.bmp", 16, 15, toolbox)
    write_bmp("empty_map.bmp", 32, 32, empty_map)
    write_bmp("row_header.bmp", 4, 30, row_header)
    write_bmp("analysis.bmp", 20, 27, analysis_icon)
    write_bmp("map_chooser.bmp", 18 * 5, 18, map_chooser)
    write_bmp("row_buttons.bmp", 16 * 20, 16, row_buttons)
    write_bmp("location.bmp", 16, 16, location_icon)
    write_bmp("figra_substitute.bmp", 32, 32, figra_substitute)
    write_bmp("toolbar.bmp", 16 * 12, 15, toolbar)
    write_bmp("line_styles.bmp", 20 * 6, 16, line_styles)
    write_bmp("mark_types.bmp", 20 * 15, 16, mark_types)
    write_bmp("figra_sources.bmp", 20 * 3, 20, figra_sources)
    write_bmp("figra_tree.bmp", 20 * 43, 20, figra_tree)
    write_cur("arrow_up.cur", 16, 0, arrow_up)
    write_cur("arrow_right.cur", 31, 16, rotate(arrow_up, 1))
    write_cur("arrow_down.cur", 16, 31, rotate(arrow_up, 2))
    write_cur("arrow_left.cur", 0, 16, rotate(arrow_up, 3))
    write_cur("crosshair.cur", 15, 15, crosshair)


if __name__ == "__main__":
    main()
