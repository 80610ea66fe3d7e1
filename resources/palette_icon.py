#!/usr/bin/env python3
"""Rewrites an opaque icon of 32-bit images as the same pictures in 8-bit palette images.

Usage: resources/palette_icon.py IN.ico OUT.ico

ImageMagick writes every image of a drawn icon with 32 bits per pixel (4 bytes a pixel and an
alpha channel the icon does not need). The program icon has a few dozen colours, so each image is
stored instead with one byte a pixel and a palette of exactly the colours it uses (the bitmap
header's colour count says how many, as a DIB allows): the same pixels at a third of the bytes.
An image with a pixel that is not fully opaque, or with more than 256 colours, is refused, since
it could not be stored without a change to the picture.
"""
import struct
import sys


def row_bytes(width, bits):
    """Bytes of one DIB row: padded to a multiple of four."""
    return (width * bits + 31) // 32 * 4


def palette_image(dib, width, height):
    """The 8-bit DIB (header, palette, pixels, all-opaque mask) of one 32-bit DIB."""
    size, dib_width, dib_height, planes, bits = struct.unpack_from("<IiiHH", dib)
    if bits != 32 or dib_width != width or dib_height != 2 * height:
        raise ValueError("expected a %dx%d image of 32 bits, found %dx%d of %d bits"
                         % (width, height, dib_width, dib_height // 2, bits))
    pixels = dib[size:size + width * height * 4]
    colours = {}
    indices = bytearray()
    for y in range(height):
        for x in range(width):
            blue, green, red, alpha = pixels[(y * width + x) * 4:(y * width + x) * 4 + 4]
            if alpha != 255:
                raise ValueError("pixel %d,%d of the %dx%d image is not opaque" % (x, y, width, height))
            indices.append(colours.setdefault((blue, green, red), len(colours)))
        indices += bytes(row_bytes(width, 8) - width)
    if len(colours) > 256:
        raise ValueError("the %dx%d image has %d colours" % (width, height, len(colours)))
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 8, 0,
                         len(indices), 0, 0, len(colours), 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (b, g, r) in colours)
    mask = bytes(row_bytes(width, 1) * height)
    return header + palette + bytes(indices) + mask


def main(source, target):
    data = open(source, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if reserved != 0 or kind != 1:
        raise ValueError("%s is not an icon file" % source)
    images = []
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        width, height = width or 256, height or 256
        images.append((width, height, palette_image(data[offset:offset + size], width, height)))
    out = struct.pack("<HHH", 0, 1, count)
    offset = 6 + 16 * count
    for width, height, image in images:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 8, len(image), offset)
        offset += len(image)
    out += b"".join(image for _, _, image in images)
    open(target, "wb").write(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().split("\n\n")[1])
    try:
        main(sys.argv[1], sys.argv[2])
    except (OSError, ValueError, struct.error) as error:
        sys.exit("palette_icon.py: %s" % error)
