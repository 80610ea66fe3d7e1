#!/usr/bin/env python3
"""Rewrites an icon of 32-bit bitmaps as the same pictures in compressed (PNG) images.

Usage: resources/compact_icon.py IN.ico OUT.ico

ImageMagick writes every image of a drawn icon as an uncompressed bitmap of 32 bits per pixel.
Icons may hold PNG images instead on every Windows the program runs on (Vista and later), and
the program icon, a gradient with a letter, compresses to a tenth: each image is stored as a PNG
image of the same pixels (red, green, blue and alpha, 8 bits each), with each row under the PNG
filter that leaves the smallest differences.
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filtered(row, previous):
    """The row under the filter (none, sub, up, average or Paeth) of the smallest differences."""
    candidates = []
    for kind in range(5):
        out = bytearray([kind])
        for x, value in enumerate(row):
            a = row[x - 4] if x >= 4 else 0
            b = previous[x]
            c = previous[x - 4] if x >= 4 else 0
            predicted = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
            out.append((value - predicted) & 255)
        candidates.append((sum(min(v, 256 - v) for v in out[1:]), kind, bytes(out)))
    return min(candidates)[2]


def png_image(dib, width, height):
    """The PNG image of one 32-bit DIB (bottom-up rows of blue, green, red, alpha)."""
    size, dib_width, dib_height, _, bits = struct.unpack_from("<IiiHH", dib)
    if bits != 32 or dib_width != width or dib_height != 2 * height:
        raise ValueError("expected a %dx%d image of 32 bits, found %dx%d of %d bits"
                         % (width, height, dib_width, dib_height // 2, bits))
    pixels = dib[size:size + width * height * 4]
    if len(pixels) != width * height * 4:
        raise ValueError("the %dx%d image is cut short" % (width, height))
    data = bytearray()
    previous = bytes(4 * width)
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            blue, green, red, alpha = pixels[(y * width + x) * 4:(y * width + x) * 4 + 4]
            row += bytes((red, green, blue, alpha))
        data += filtered(row, previous)
        previous = row
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(data), 9)) + chunk(b"IEND", b""))


def main(source, target):
    data = open(source, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if reserved != 0 or kind != 1:
        raise ValueError("%s is not an icon file" % source)
    images = []
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        width, height = width or 256, height or 256
        images.append((width, height, png_image(data[offset:offset + size], width, height)))
    out = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    for width, height, image in images:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    out += b"".join(image for _, _, image in images)
    open(target, "wb").write(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().split("\n\n")[1])
    try:
        main(sys.argv[1], sys.argv[2])
    except (OSError, ValueError, struct.error) as error:
        sys.exit("compact_icon.py: %s" % error)
