"""The golden pictures of tests/golden as the end-to-end tests expect them
of the real window: a small PNG reader and writer (8-bit RGB, zlib), and a
wait for the window to show a golden picture that, when it never does,
names the first differing pixel with both colours and writes the actual
picture and a diff next to the test's log."""

import os
import struct
import time
import zlib

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")
_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rgb bytes) of an 8-bit RGB PNG, not interlaced."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(_SIGNATURE):
        raise ValueError("%s is not a PNG file" % path)
    at, idat, header = len(_SIGNATURE), [], None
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
    if (depth, colour, interlace) != (8, 2, 0):
        raise ValueError("%s is not 8-bit RGB without interlacing" % path)
    raw = zlib.decompress(b"".join(idat))
    stride = width * 3
    out = bytearray(stride * height)
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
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
    return width, height, bytes(out)


def write_png(path, width, height, rgb):
    """Writes 8-bit RGB pixels, rows unfiltered."""
    stride = width * 3
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def picture(name):
    """The golden picture NAME.png as an x11session Picture."""
    from x11session import Picture
    width, height, rgb = read_png(os.path.join(GOLDEN_DIR, name + ".png"))
    return Picture(width, height, rgb)


def _output_dir():
    out = os.environ.get("TEST_OUTPUT_DIR") or os.path.join(os.getcwd(), "golden-out")
    os.makedirs(out, exist_ok=True)
    return out


def _diff(golden, actual):
    """Differing pixels in magenta over a faded copy of the golden picture."""
    out = bytearray(len(golden.rgb))
    for i in range(0, len(golden.rgb), 3):
        if golden.rgb[i:i + 3] != actual.rgb[i:i + 3]:
            out[i:i + 3] = b"\xff\x00\xff"
        else:
            out[i:i + 3] = bytes(191 + v // 4 for v in golden.rgb[i:i + 3])
    return bytes(out)


def mismatch(golden_name, golden, actual, label):
    """The message for a picture that is not the golden one; writes the
    actual picture and the diff into the output directory."""
    out = _output_dir()
    stem = os.path.join(out, "%s-%s" % (label, golden_name))
    write_png(stem + "-actual.png", actual.width, actual.height, actual.rgb)
    if (actual.width, actual.height) != (golden.width, golden.height):
        return ("%s: the window is %dx%d, the golden picture %s.png %dx%d\n  actual picture: %s"
                % (label, actual.width, actual.height, golden_name, golden.width, golden.height,
                   stem + "-actual.png"))
    write_png(stem + "-diff.png", golden.width, golden.height, _diff(golden, actual))
    first, count = None, 0
    for i in range(0, len(golden.rgb), 3):
        if golden.rgb[i:i + 3] != actual.rgb[i:i + 3]:
            count += 1
            if first is None:
                first = i // 3
    x, y = first % golden.width, first // golden.width
    want = tuple(golden.rgb[3 * first:3 * first + 3])
    got = tuple(actual.rgb[3 * first:3 * first + 3])
    return ("%s: first differing pixel (%d, %d): golden %s, actual %s; %d pixels of %s.png differ"
            "\n  actual picture: %s-actual.png\n  differences in magenta: %s-diff.png"
            % (label, x, y, want, got, count, golden_name, stem, stem))


def wait_golden(session, golden_name, timeout=2.0, label=None):
    """Captures the session's window until it shows the golden picture, for
    `timeout` seconds of a plain build (stretched by the harness's slowdown
    factor); fails with the first differing pixel when it never does."""
    from x11session import scaled
    golden = picture(golden_name)
    label = label or golden_name
    deadline = time.monotonic() + scaled(timeout)
    while True:
        got = session.capture()
        if (got.width, got.height) == (golden.width, golden.height) and got.rgb == golden.rgb:
            return got
        if time.monotonic() > deadline:
            raise AssertionError(mismatch(golden_name, golden, got, label))
        time.sleep(0.05)
