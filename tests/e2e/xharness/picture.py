# SPDX-License-Identifier: MIT
"""Pictures: RGB pixels row by row, read from PNG, written as PPM or PNG."""

import struct
import zlib


class Picture:
    """An RGB picture: width, height and 3 bytes per pixel, row by row."""

    def __init__(self, width, height, rgb):
        assert len(rgb) == width * height * 3
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.ppm())

    def save_png(self, path, scale=1):
        with open(path, "wb") as f:
            f.write(png_bytes(self, scale))

    def differences(self, other, limit=12):
        """Up to `limit` (x, y, self's pixel, other's pixel) where they differ,
        and the number of differing pixels."""
        diffs, count = [], 0
        for y in range(self.height):
            for x in range(self.width):
                i = (y * self.width + x) * 3
                if self.rgb[i:i + 3] != other.rgb[i:i + 3]:
                    count += 1
                    if len(diffs) < limit:
                        diffs.append((x, y, self.pixel(x, y), other.pixel(x, y)))
        return diffs, count

    def colours(self):
        return {self.rgb[i:i + 3] for i in range(0, len(self.rgb), 3)}

    def region_colours(self, x0, y0, x1, y1):
        """The colours found in columns x0..x1 and rows y0..y1 (inclusive)."""
        found = set()
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                found.add(self.pixel(x, y))
        return found


_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _png_chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def png_bytes(picture, scale=1):
    """An 8-bit RGB PNG of the picture, every pixel repeated `scale` times in
    both directions (so that a bitmap font stays crisp)."""
    raw = bytearray()
    row_bytes = picture.width * 3
    for y in range(picture.height):
        row = picture.rgb[y * row_bytes:(y + 1) * row_bytes]
        line = bytearray(b"\0")  # filter type none
        for x in range(0, row_bytes, 3):
            line += row[x:x + 3] * scale
        raw += bytes(line) * scale
    header = struct.pack(">IIBBBBB", picture.width * scale, picture.height * scale, 8, 2, 0, 0, 0)
    return (_PNG_SIGNATURE + _png_chunk(b"IHDR", header)
            + _png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _png_chunk(b"IEND", b""))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


# PNG colour types read here, and their bytes per pixel at 8 bits a channel.
_PNG_CHANNELS = {2: 3, 6: 4}  # RGB, RGBA


def read_png_pixels(path):
    """(width, height, channels, bytes row by row) of an 8-bit RGB (3
    channels) or RGBA (4 channels) PNG file without interlacing, any
    filters."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(_PNG_SIGNATURE):
        raise ValueError("%s is not a PNG file" % path)
    at, idat, header = len(_PNG_SIGNATURE), [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("%s has no header" % path)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in _PNG_CHANNELS or interlace != 0:
        raise ValueError("%s is not 8-bit RGB or RGBA without interlacing" % path)
    bpp = _PNG_CHANNELS[colour]
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    out = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
            elif kind != 0:
                raise ValueError("%s: unknown filter %d" % (path, kind))
        out[y * stride:(y + 1) * stride] = line
        previous = line
    return width, height, bpp, bytes(out)


def read_png(path):
    """The Picture in an 8-bit RGB PNG file."""
    width, height, channels, pixels = read_png_pixels(path)
    if channels != 3:
        raise ValueError("%s is not an RGB PNG file" % path)
    return Picture(width, height, pixels)
