# SPDX-License-Identifier: MIT
"""A window's pixels read back from the X server with xwd, as a Picture."""

import struct
import subprocess

from .picture import Picture
from .slowdown import scaled

_XWD_FIELDS = (
    "header_size file_version pixmap_format pixmap_depth pixmap_width pixmap_height "
    "xoffset byte_order bitmap_unit bitmap_bit_order bitmap_pad bits_per_pixel "
    "bytes_per_line visual_class red_mask green_mask blue_mask bits_per_rgb "
    "colormap_entries ncolors window_width window_height window_x window_y "
    "window_bdrwidth").split()

Z_PIXMAP = 2
TRUE_COLOR, DIRECT_COLOR = 4, 5


def _channel(pixel, mask):
    """The channel that `mask` selects, scaled to 8 bits."""
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    bits = bin(mask).count("1")
    value = (pixel & mask) >> shift
    if bits == 8:
        return value
    return (value * 255 + ((1 << bits) - 1) // 2) // ((1 << bits) - 1)


def _colormap(data, header):
    """The XWD file's colour table: pixel value -> (r, g, b), 8 bits each."""
    table = {}
    for i in range(header["ncolors"]):
        pixel, r, g, b = struct.unpack(">IHHH", data[header["header_size"] + 12 * i:][:10])
        table[pixel] = bytes((r >> 8, g >> 8, b >> 8))
    return table


def parse_xwd(data):
    """Reads an XWD dump of a window in ZPixmap format: true colour, or 8
    bits a pixel through the colour table the dump carries (the window's
    colormap, as a palette screen shows it)."""
    header = dict(zip(_XWD_FIELDS, struct.unpack(">25I", data[:100])))
    if header["file_version"] != 7:
        raise ValueError("XWD file version %d" % header["file_version"])
    if header["pixmap_format"] != Z_PIXMAP:
        raise ValueError("XWD pixmap format %d, not ZPixmap" % header["pixmap_format"])
    bpp = header["bits_per_pixel"]
    palette = None
    if header["visual_class"] not in (TRUE_COLOR, DIRECT_COLOR):
        if bpp != 8:
            raise ValueError("XWD visual class %d with %d bits per pixel"
                             % (header["visual_class"], bpp))
        palette = _colormap(data, header)
    elif bpp not in (16, 24, 32):
        raise ValueError("XWD with %d bits per pixel" % bpp)
    width, height = header["pixmap_width"], header["pixmap_height"]
    stride = header["bytes_per_line"]
    start = header["header_size"] + 12 * header["ncolors"]
    image = data[start:start + stride * height]
    if len(image) < stride * height:
        raise ValueError("XWD image data cut short")
    order = "little" if header["byte_order"] == 0 else "big"
    step = bpp // 8
    masks = header["red_mask"], header["green_mask"], header["blue_mask"]
    rgb = bytearray(width * height * 3)
    cache = {}
    o = 0
    for y in range(height):
        row = y * stride
        for x in range(width):
            raw = image[row + x * step:row + x * step + step]
            px = cache.get(raw)
            if px is None:
                value = int.from_bytes(raw, order)
                if palette is not None:
                    px = palette.get(value, b"\0\0\0")
                else:
                    px = bytes(_channel(value, m) for m in masks)
                cache[raw] = px
            rgb[o:o + 3] = px
            o += 3
    return Picture(width, height, rgb)


def capture(window, env):
    """The window's pixels; env names the display (DISPLAY). Raises
    RuntimeError when xwd fails (the window gone, for example)."""
    out = subprocess.run(["xwd", "-silent", "-id", str(window)], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=scaled(10), check=False)
    if out.returncode != 0:
        raise RuntimeError("xwd failed: %s" % out.stderr.decode(errors="replace").strip())
    return parse_xwd(out.stdout)
