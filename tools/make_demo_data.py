#!/usr/bin/env python3
"""Makes the demo's data in demo/: a town plan, its calibration, the object
pictures, a recording of four GPS objects and the host's configuration.

Everything is drawn and computed here from simple geometry; nothing comes
from outside, so the files can be rebuilt at any time and come out the same
byte for byte:  python3 tools/make_demo_data.py

Files written:
  town.png             the map picture (a synthetic town quarter, 2 px per metre)
  town.png.mcal        its two-point calibration (INI, micro-degrees)
  marks.bmp            an image strip of four object symbols (magenta is transparent)
  recording.csv        10 Hz samples of longitude, latitude, altitude, course, speed
  configuration.txt    the control's configuration list, one key=value a line
  gps-objects.txt      the GPS-object configuration, one GPSObj_n=key=value a line
  objects.fgr          the mapping file: graphic objects that follow the GPS objects
  FigraTemplates.fgr   the template file: a graphic object the host makes instances of
"""
import math
import os
import struct
import zlib

from bmp24 import bmp24

OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "demo")

# --- geometry of the plan ------------------------------------------------------
WIDTH, HEIGHT = 1000, 720          # picture pixels
PX_PER_M = 2.0                     # 500 m x 360 m of town
LON_WEST, LAT_NORTH = 10.0, 50.0032  # the picture's top-left corner (a made-up place)
M_PER_DEG_LAT = math.pi * 6371000.0 / 180.0
M_PER_DEG_LON = M_PER_DEG_LAT * math.cos(math.radians(LAT_NORTH - 0.0016))

STREETS_X = [40, 130, 250, 370, 460]   # north-south streets, metres from the west edge
STREETS_Y = [30, 120, 250, 330]        # east-west streets, metres from the north edge
MAIN_X, MAIN_Y = 250, 120
PARK = (370, 250, 460, 330)            # block of the park (metres)


def river_y(x_m):
    return 185.0 + 18.0 * math.sin(x_m / 60.0)


def to_geo(x_m, y_m):
    return LON_WEST + x_m / M_PER_DEG_LON, LAT_NORTH - y_m / M_PER_DEG_LAT


# --- colours (r, g, b) ------------------------------------------------------------
LAND = (240, 236, 224)
GRID = (222, 217, 204)
BLOCK = (214, 204, 192)
ROOF = (198, 186, 174)
PARK_GREEN = (184, 216, 162)
PATH = (232, 226, 196)
WATER = (150, 190, 230)
STREET = (255, 255, 255)
CASING = (176, 172, 168)

MAGENTA = (255, 0, 255)
OBJECT_COLOURS = [(214, 40, 40), (36, 84, 200), (20, 150, 70), (240, 130, 0)]

# Track and mark appearance (COLORREF is 0x00BBGGRR).
TRACK_COLOUR = (110, 40, 140)
MARK_COLOUR = (0, 0, 0)
MARK_FILL = (255, 214, 0)
LABEL_BACKGROUND = (255, 255, 230)
MAP_BACKGROUND = (200, 200, 200)


def colorref(c):
    return c[0] | (c[1] << 8) | (c[2] << 16)


# --- a small raster -----------------------------------------------------------------
class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.rows = [bytearray(bytes(colour) * w) for _ in range(h)]

    def span(self, y, x0, x1, colour):
        """Fills pixels x0..x1 (inclusive) of row y."""
        if y < 0 or y >= self.h:
            return
        x0, x1 = max(0, int(x0)), min(self.w - 1, int(x1))
        if x1 >= x0:
            self.rows[y][3 * x0:3 * (x1 + 1)] = bytes(colour) * (x1 - x0 + 1)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, int(y0)), min(self.h, int(y1) + 1)):
            self.span(y, x0, x1, colour)

    def polygon(self, points, colour):
        """Even-odd scanline fill; points in pixels."""
        ys = [p[1] for p in points]
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 2)):
            cy = y + 0.5
            xs = []
            n = len(points)
            for i in range(n):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.span(y, math.ceil(xs[i] - 0.5), math.floor(xs[i + 1] - 0.5), colour)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            d = r * r - (y + 0.5 - cy) ** 2
            if d >= 0:
                s = math.sqrt(d)
                self.span(y, math.ceil(cx - s - 0.5), math.floor(cx + s - 0.5), colour)

    def line(self, ax, ay, bx, by, width, colour):
        """A thick segment with round ends."""
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], colour)
        self.disc(ax, ay, width / 2, colour)
        self.disc(bx, by, width / 2, colour)

    def polyline(self, points, width, colour):
        for a, b in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], width, colour)

    def png(self):
        raw = b"".join(b"\0" + bytes(row) for row in self.rows)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")

    def bmp(self):
        return bmp24(self.w, self.h, lambda x, y: tuple(self.rows[y][3 * x:3 * x + 3]))


def px(m):
    return m * PX_PER_M


def draw_town():
    c = Canvas(WIDTH, HEIGHT, LAND)
    # Survey grid every 50 m.
    for gx in range(0, 501, 50):
        c.rect(px(gx), 0, px(gx), HEIGHT - 1, GRID)
    for gy in range(0, 361, 50):
        c.rect(0, px(gy), WIDTH - 1, px(gy), GRID)
    # Blocks with houses between the streets (none on the river or in the park).
    xs = [0] + STREETS_X + [500]
    ys = [0] + STREETS_Y + [360]
    for i in range(len(xs) - 1):
        for j in range(len(ys) - 1):
            x0, x1, y0, y1 = xs[i] + 9, xs[i + 1] - 9, ys[j] + 9, ys[j + 1] - 9
            if x1 - x0 < 8 or y1 - y0 < 8 or (x0, y0) == (PARK[0] + 9, PARK[1] + 9):
                continue
            if ys[j] == 120:      # the river's strip
                continue
            c.rect(px(x0), px(y0), px(x1), px(y1), BLOCK)
            k = 0
            hx = x0 + 3
            while hx + 10 < x1:
                w = 10 + (k * 7) % 9
                c.rect(px(hx), px(y0 + 3), px(min(hx + w, x1 - 3)), px(y0 + 3 + 12 + k % 3 * 3), ROOF)
                c.rect(px(hx), px(y1 - 15 - k % 2 * 4), px(min(hx + w, x1 - 3)), px(y1 - 3), ROOF)
                hx += w + 4
                k += 1
    # The park with paths and a pond.
    c.rect(px(PARK[0]), px(PARK[1]), px(PARK[2]), px(PARK[3]), PARK_GREEN)
    c.polyline([(px(PARK[0]), px(PARK[1])), (px(PARK[2]), px(PARK[3]))], 5, PATH)
    c.polyline([(px(PARK[0]), px(PARK[3])), (px(415), px(290)), (px(PARK[2]), px(PARK[1]))], 5, PATH)
    c.disc(px(395), px(300), px(12), WATER)
    # The river, west to east, 24 m wide.
    river = [(px(x), px(river_y(x))) for x in range(-10, 511, 5)]
    c.polyline(river, px(24), WATER)
    # Streets over everything (bridges over the river): casing, then surface.
    for main_pass in (False, True):
        for x in STREETS_X:
            w = 14 if x == MAIN_X else 9
            colour, width = (STREET, px(w)) if main_pass else (CASING, px(w) + 4)
            c.line(px(x), 0, px(x), HEIGHT - 1, width, colour)
        for y in STREETS_Y:
            w = 14 if y == MAIN_Y else 9
            colour, width = (STREET, px(w)) if main_pass else (CASING, px(w) + 4)
            c.line(0, px(y), WIDTH - 1, px(y), width, colour)
    return c


def draw_marks():
    """Four 25 x 25 symbols side by side: disc, square, diamond, hexagon. Each
    has a white notch pointing up (the course) and a solid centre."""
    cell = 25
    c = Canvas(cell * len(OBJECT_COLOURS), cell, MAGENTA)
    for i, colour in enumerate(OBJECT_COLOURS):
        ox, cx, cy = i * cell, i * cell + 12.5, 12.5
        dark = tuple(v // 2 for v in colour)
        if i == 0:
            c.disc(cx, cy, 11.5, dark)
            c.disc(cx, cy, 9.5, colour)
        elif i == 1:
            c.rect(ox + 2, 2, ox + 22, 22, dark)
            c.rect(ox + 4, 4, ox + 20, 20, colour)
        elif i == 2:
            c.polygon([(cx, 0), (cx + 12.5, cy), (cx, 25), (cx - 12.5, cy)], dark)
            c.polygon([(cx, 3), (cx + 9.5, cy), (cx, 22), (cx - 9.5, cy)], colour)
        else:
            hexagon = [(cx + 12 * math.cos(math.radians(a)), cy + 12 * math.sin(math.radians(a))) for a in range(0, 360, 60)]
            inner = [(cx + 9.5 * math.cos(math.radians(a)), cy + 9.5 * math.sin(math.radians(a))) for a in range(0, 360, 60)]
            c.polygon(hexagon, dark)
            c.polygon(inner, colour)
        c.polygon([(cx, 2.5), (cx + 3, 7.5), (cx - 3, 7.5)], (255, 255, 255))
    # The key pixel (first pixel of the last row) stays magenta.
    assert c.rows[cell - 1][0:3] == bytes(MAGENTA)
    return c


# --- the recording ------------------------------------------------------------------
RATE_HZ = 10
DURATION_S = 180
START_S = 1.0  # measurement time of the first sample


class Route:
    """A closed or back-and-forth polyline in metres, walked at a varying speed."""

    def __init__(self, points, closed):
        self.points = points + ([points[0]] if closed else [])
        if not closed:  # back again
            self.points = self.points + list(reversed(self.points[:-1]))
        self.lengths = [math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(self.points, self.points[1:])]
        self.total = sum(self.lengths)

    def at(self, distance):
        d = distance % self.total
        for (a, b), l in zip(zip(self.points, self.points[1:]), self.lengths):
            if d <= l and l > 0:
                f = d / l
                heading = math.degrees(math.atan2(b[0] - a[0], -(b[1] - a[1]))) % 360.0
                return a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), heading
            d -= l
        a, b = self.points[-2], self.points[-1]
        return b[0], b[1], math.degrees(math.atan2(b[0] - a[0], -(b[1] - a[1]))) % 360.0


def rectangle(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


# name, display name, route, start distance (m), mean speed (m/s), speed swing, altitude (m)
OBJECTS = [
    ("Bus", "Bus 7", Route(rectangle(40, 30, 460, 330), True), 60.0, 8.0, 2.0, 212.0),
    ("Taxi", "Taxi", Route(rectangle(130, 120, 370, 250), True), 20.0, 11.0, 2.5, 209.0),
    ("Bike", "Cyclist", Route(rectangle(250, 250, 460, 330), True), 90.0, 5.0, 1.0, 208.0),
    ("Boat", "Boat", Route([(x, river_y(x)) for x in range(20, 481, 10)], False), 30.0, 4.0, 0.5, 203.0),
]
SIGNALS = ["Longitude", "Latitude", "Altitude", "Course", "Speed"]


def recording():
    header = ["time_s"] + [f"{o[0]}.{s}" for o in OBJECTS for s in SIGNALS]
    lines = [
        "# 10 Hz samples of four GPS objects in the demo town (tools/make_demo_data.py).",
        "# Longitude and latitude in degrees, altitude in m, course in degrees (0 north,",
        "# clockwise), speed in km/h.",
        ",".join(header),
    ]
    distances = [o[3] for o in OBJECTS]
    for i in range(DURATION_S * RATE_HZ + 1):
        t = i / RATE_HZ
        row = [f"{START_S + t:.1f}"]
        for k, (_, _, route, _, mean, swing, alt) in enumerate(OBJECTS):
            speed = mean + swing * math.sin(2 * math.pi * t / (37.0 + 11 * k))
            x, y, heading = route.at(distances[k])
            lon, lat = to_geo(x, y)
            altitude = alt + 1.5 * math.sin(t / 23.0 + k)
            row += [f"{lon:.7f}", f"{lat:.7f}", f"{altitude:.2f}", f"{heading:.1f}", f"{speed * 3.6:.2f}"]
            distances[k] += speed / RATE_HZ
        lines.append(",".join(row))
    return "\n".join(lines) + "\n"


# --- calibration and configuration ------------------------------------------------------
def udeg(value):
    return int(value * 1000000)  # truncation toward zero, as the calibration file has it


def calibration():
    p1, p2 = (100, 100), (900, 620)
    lon1, lat1 = to_geo(p1[0] / PX_PER_M, p1[1] / PX_PER_M)
    lon2, lat2 = to_geo(p2[0] / PX_PER_M, p2[1] / PX_PER_M)
    return ("[CALIBRATION]\n"
            f"X1={p1[0]}\nY1={p1[1]}\nLatitude1={udeg(lat1)}\nLongitude1={udeg(lon1)}\n"
            f"X2={p2[0]}\nY2={p2[1]}\nLatitude2={udeg(lat2)}\nLongitude2={udeg(lon2)}\n")


def configuration():
    centre_lon, centre_lat = to_geo(250.0, 180.0)
    lines = [
        "Map=2",  # the calibrated bitmap map
        f"XCoordinate={udeg(centre_lon)}",
        f"YCoordinate={udeg(centre_lat)}",
        "ZoomLevelNavrel=10",  # zoom factor 1.0
        "DisplayInfo=1",  # the info pane left of the map
        "DisplayInfoWidth=210",
        "DisplayTrack=1",
        f"TrackOptionsPreviewBackgroundColor={colorref(LABEL_BACKGROUND)}",
        "MapWindowAutoScroll=0",
        "StartPropertyPageID=0",
        "FigraObjectMappingFile=objects.fgr",
        "FigraObjectSelection=",
        "TrackSize=20",
        "TrackGranularity=1950",
        "TrackStyle=1",
        "TrackWidth=2",
        f"ColTrack={colorref(TRACK_COLOUR)}",
        "MarkType=3",  # filled square
        "MarkWidth=1",
        "MarkSizeFactor=2",
        f"MarkColor={colorref(MARK_COLOUR)}",
        f"MarkFillColor={colorref(MARK_FILL)}",
        "DataFile=town.png",
        "DataFileMCAL=town.png.mcal",
        "ScaleFactor=1.000000",
        "DisplayBitmap=0",
        f"ColBackground={colorref(MAP_BACKGROUND)}",
        "Object_1=GPS_x",
        "Object_2=GPS_y",
        "Object_3=GPS_z",
        "Object_4=GPS_course",
        "Object_5=GPS_speed",
        "IsBrisen=0",
    ]
    return "\n".join(lines) + "\n"


def gps_objects():
    lines = []
    for n, (name, display, *_rest) in enumerate(OBJECTS, start=1):
        entries = [("DisplayName", display)]
        entries += [(key, f"{name}.{signal}") for key, signal in
                    zip(["GPS_x", "GPS_y", "GPS_z", "GPS_course", "GPS_speed"], SIGNALS)]
        entries += [("Master", "1" if n == 1 else "0"), ("Visible", "1"), ("Image_File", "marks.bmp"),
                    ("Image_Count", str(len(OBJECT_COLOURS))), ("Image_Index", str(n - 1)),
                    ("TrackVisible", "1"), ("InfoViewBlockMinimized", "0"), ("IsShowingName", "1")]
        lines += [f"GPSObj_{n}={key}={value}" for key, value in entries]
    return "\n".join(lines) + "\n"


# --- graphic objects ------------------------------------------------------------
# They follow the GPS objects through the host's signals, named by the
# recording's device "Demo"; each file's source "demo" names that device.
FIGRA_DEVICE = "Demo"
ZONE_COLOUR = (230, 0, 180)      # the ellipse around the bus
LINK_COLOUR = (0, 160, 170)      # the line from the taxi to the cyclist
BOAT_COLOUR = (250, 190, 0)      # the rectangle around the boat
MARKER_COLOUR = (120, 60, 0)     # the triangle the host makes on the cyclist


def figra_file(objects):
    """A template file: the source "demo" and the objects, each a (TYPE,
    NAME, PRIORITY, [key=value lines]) entry."""
    lines = ["[FIGRA_SOURCES]", "COUNT=1", "[FIGRA_SOURCE_1]", "NAME=demo",
             "COMMENT=the demo's recording", f"SOURCE=DEVICE:{FIGRA_DEVICE}",
             "[FIGRA_OBJECTS]", f"COUNT={len(objects)}"]
    for n, (kind, name, priority, settings) in enumerate(objects, start=1):
        lines += [f"[FIGRA_OBJECT_{n}]", f"TYPE={kind}", f"NAME={name}", f"PRIORITY={priority}"]
        lines += settings
    lines += ["[FIGRA_OBJECT_SELECTIONS]", "COUNT=2",
              "[FIGRA_OBJECT_SELECTION_1]", "NAME=All", "SELECTION=",
              "[FIGRA_OBJECT_SELECTION_2]", "NAME=Road", "SELECTION=1-2"]
    return "\r\n".join(lines) + "\r\n"


def follow(vehicle, point="1"):
    return [f"X{point}=FIGRA_SOURCE:demo:{vehicle}.Longitude",
            f"Y{point}=FIGRA_SOURCE:demo:{vehicle}.Latitude"]


def mapping_objects():
    return figra_file([
        # World ellipse (TYPE 34) around the bus, 40 m by 24 m. IsGPS lays
        # world shapes on the map's plane, where both sizes count in degrees
        # of longitude; without it their height would run along z, unseen.
        (34, "Bus zone", 2, follow("Bus") + [
            "IsGPS=1", f"COLOR={colorref(ZONE_COLOUR)}", "PEN_WIDTH=3",
            f"DimWidth={40.0 / M_PER_DEG_LON:.8f}", f"DimHeight={24.0 / M_PER_DEG_LON:.8f}"]),
        # World line (TYPE 12) from the taxi to the cyclist.
        (12, "Taxi to cyclist", 1, follow("Taxi") + follow("Bike", "2") + [
            f"COLOR={colorref(LINK_COLOUR)}", "PEN_WIDTH=2"]),
        # World rectangle (TYPE 37) around the boat, 24 m by 16 m.
        (37, "Boat", 3, follow("Boat") + [
            "IsGPS=1", f"COLOR={colorref(BOAT_COLOUR)}", "PEN_WIDTH=2",
            f"DimWidth={24.0 / M_PER_DEG_LON:.8f}", f"DimHeight={16.0 / M_PER_DEG_LON:.8f}"]),
    ])


def template_objects():
    return figra_file([
        # World triangle (TYPE 6) of 18 m around the cyclist, with its speed;
        # on the map's plane its SIZE counts in degrees of longitude.
        (6, "Cyclist marker", 1, follow("Bike") + [
            "IsGPS=1", f"COLOR={colorref(MARKER_COLOUR)}", "PEN_WIDTH=2",
            f"SIZE={18.0 / M_PER_DEG_LON:.8f}",
            "VALUE=FIGRA_SOURCE:demo:Bike.Speed", "VALUE_FORMAT=%.0f km/h"]),
    ])


def write(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(os.path.join(OUT, name), mode, **({} if mode == "wb" else {"newline": "\n"})) as f:
        f.write(data)


def main():
    os.makedirs(OUT, exist_ok=True)
    write("town.png", draw_town().png())
    write("town.png.mcal", calibration())
    write("marks.bmp", draw_marks().bmp())
    write("recording.csv", recording())
    write("configuration.txt", configuration())
    write("gps-objects.txt", gps_objects())
    write("objects.fgr", mapping_objects().encode("ascii"))
    write("FigraTemplates.fgr", template_objects().encode("ascii"))


if __name__ == "__main__":
    main()
