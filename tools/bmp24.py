"""The one writer of 24-bit BMP files for the scripts that draw pictures
(res/make_pictures.py, tools/make_demo_data.py)."""
import struct


def bmp24(width, height, pixel):
    """A 24-bit bottom-up BMP file's bytes; pixel(x, y) -> (r, g, b) with y
    counted from the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return header + info + data
