#!/usr/bin/env python3
"""Writes bitmap 139, the colour strip along the bottom of every dialog:
993 x 17 pixels, 24-bit; a green top row, a lighter green second row, and a
dark blue band below."""
import struct
import sys

WIDTH, HEIGHT = 993, 17
TOP, SECOND, BAND = (0, 144, 27), (11, 149, 37), (17, 47, 104)


def row_colour(row_from_top):
    return TOP if row_from_top == 0 else SECOND if row_from_top == 1 else BAND


def main(out_path):
    stride = (WIDTH * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(range(HEIGHT)):  # a DIB is stored bottom-up
        r, g, b = row_colour(row)
        line = bytes((b, g, r)) * WIDTH
        pixels += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(out_path, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main(sys.argv[1])
