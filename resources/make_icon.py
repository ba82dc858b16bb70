#!/usr/bin/env python3
"""Writes icon 141: a dark blue rounded tile with a white "V" above the green
line of the dialogs' colour strip. Images of 16, 32, 48 and 64 pixels as 32-bit
DIBs and one of 128 pixels stored as PNG."""
import struct
import sys
import zlib

BLUE, GREEN, WHITE = (17, 47, 104), (0, 144, 27), (242, 245, 250)
DIB_SIZES, PNG_SIZES = (16, 32, 48, 64), (128,)
SAMPLES = 4  # per axis, for smooth edges


def in_rounded_square(x, y, inset=0.03, radius=0.2):
    lo, hi = inset + radius, 1 - inset - radius
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    return inset <= x <= 1 - inset and inset <= y <= 1 - inset and dx * dx + dy * dy <= radius * radius


def near_segment(x, y, ax, ay, bx, by, half_width):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
    px, py = ax + t * vx - x, ay + t * vy - y
    return px * px + py * py <= half_width * half_width


def colour_at(x, y):
    """RGBA of one sample; y grows downwards."""
    if not in_rounded_square(x, y):
        return (0, 0, 0, 0)
    if near_segment(x, y, 0.25, 0.2, 0.5, 0.66, 0.085) or near_segment(x, y, 0.75, 0.2, 0.5, 0.66, 0.085):
        return WHITE + (255,)
    if 0.76 <= y <= 0.84 and 0.2 <= x <= 0.8:
        return GREEN + (255,)
    return BLUE + (255,)


def render(size):
    """Rows top-down of (r, g, b, a) with premultiplied averaging of the samples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = colour_at((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
        rows.append(row)
    return rows


def dib_image(size):
    rows = render(size)
    pixels = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for row in reversed(rows):  # bottom-up
        bits = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(row):
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png_image(size):
    raw = bytearray()
    for row in render(size):
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main(out_path):
    images = [(s, dib_image(s)) for s in DIB_SIZES] + [(s, png_image(s)) for s in PNG_SIZES]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out_path, "wb") as f:
        f.write(directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main(sys.argv[1])
