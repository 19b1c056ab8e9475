# SPDX-License-Identifier: MIT
"""Pixels read back from the X server with GetImage (ZPixmap): a window's
as a Picture, a pixmap's as pixel values."""

import os

from Xlib import X

from .picture import Picture
from .xlib import XConnection, XError

TRUE_COLOR, DIRECT_COLOR = X.TrueColor, X.DirectColor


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


def _get_image(conn, drawable, width, height):
    """(GetImage reply, bits per pixel, bytes per row) of the drawable's
    area from (0, 0); raises RuntimeError when the server refuses (the
    window gone or not viewable)."""
    try:
        reply = conn.display.create_resource_object("drawable", drawable).get_image(
            0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    except XError as e:
        raise RuntimeError("GetImage of 0x%x failed: %s" % (drawable, e)) from None
    for f in conn.display.display.info.pixmap_formats:
        if f.depth == reply.depth:
            bpp, pad = f.bits_per_pixel, f.scanline_pad
            break
    else:
        raise RuntimeError("no pixmap format of depth %d" % reply.depth)
    stride = (width * bpp + pad - 1) // pad * pad // 8
    if len(reply.data) < stride * height:
        raise RuntimeError("GetImage data cut short")
    return reply, bpp, stride


def _visual_masks(conn, visual_id):
    """(class, red, green, blue masks) of the visual."""
    for screen in conn.display.display.info.roots:
        for depth in screen.allowed_depths:
            for v in depth.visuals:
                if v.visual_id == visual_id:
                    return v.visual_class, v.red_mask, v.green_mask, v.blue_mask
    raise RuntimeError("visual 0x%x not found" % visual_id)


def _values(conn, data, bpp, stride, width, height):
    """The pixel values of ZPixmap data, row by row."""
    info = conn.display.display.info
    rows = []
    for y in range(height):
        row = data[y * stride:(y + 1) * stride]
        if bpp == 1:
            lsb = info.bitmap_format_bit_order == X.LSBFirst
            rows.append([(row[x >> 3] >> ((x & 7) if lsb else 7 - (x & 7))) & 1
                         for x in range(width)])
        else:
            step = bpp // 8
            order = "little" if info.image_byte_order == X.LSBFirst else "big"
            rows.append([int.from_bytes(row[x * step:(x + 1) * step], order)
                         for x in range(width)])
    return rows


def _palette(conn, window, values):
    """pixel value -> (r, g, b), 8 bits each, for these values in the
    window's colormap (as a palette screen shows them)."""
    try:
        colormap = conn.window(window).get_attributes().colormap
        colours = colormap.query_colors(sorted(values))
    except XError as e:
        raise RuntimeError("the colormap of 0x%x cannot be read: %s" % (window, e)) from None
    return {v: bytes((c.red >> 8, c.green >> 8, c.blue >> 8))
            for v, c in zip(sorted(values), colours)}


def window_picture(conn, window):
    """The window's pixels as a Picture, on an XConnection: true colour, or
    8 bits a pixel through the window's colormap. Raises RuntimeError when
    they cannot be read (the window gone, for example)."""
    geometry = conn._geometry(window)
    if geometry is None:
        raise RuntimeError("window 0x%x is gone" % window)
    width, height = geometry.width, geometry.height
    reply, bpp, stride = _get_image(conn, window, width, height)
    kind, *masks = _visual_masks(conn, reply.visual)
    if kind not in (TRUE_COLOR, DIRECT_COLOR):
        if bpp != 8:
            raise RuntimeError("visual class %d with %d bits per pixel" % (kind, bpp))
        rows = _values(conn, reply.data, bpp, stride, width, height)
        palette = _palette(conn, window, {v for row in rows for v in row})
        return Picture(width, height, b"".join(palette[v] for row in rows for v in row))
    if bpp not in (16, 24, 32):
        raise RuntimeError("%d bits per pixel" % bpp)
    data = reply.data[:stride * height]
    little = conn.display.display.info.image_byte_order == X.LSBFirst
    if bpp == 32 and little and stride == width * 4 and masks == [0xFF0000, 0xFF00, 0xFF]:
        # The usual 24-bit visual: bytes B, G, R, unused.
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return Picture(width, height, rgb)
    rgb = bytearray()
    cache = {}
    for row in _values(conn, data, bpp, stride, width, height):
        for value in row:
            px = cache.get(value)
            if px is None:
                px = cache[value] = bytes(_channel(value, m) for m in masks)
            rgb += px
    return Picture(width, height, rgb)


def pixmap_pixels(conn, pixmap, width, height):
    """The pixel values of a pixmap (or bitmap), row by row, or None when
    it cannot be read."""
    try:
        reply, bpp, stride = _get_image(conn, pixmap, width, height)
    except RuntimeError:
        return None
    return _values(conn, reply.data, bpp, stride, width, height)


def capture(window, env):
    """The window's pixels on the display that env names (DISPLAY), on a
    connection of its own. Raises RuntimeError as window_picture does."""
    conn = XConnection(env.get("DISPLAY", os.environ.get("DISPLAY", "")))
    try:
        return window_picture(conn, window)
    finally:
        conn.close()
