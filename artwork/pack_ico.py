#!/usr/bin/env python3
"""Packs 16-colour icon images into one Windows icon file.

Each input is raw RGBA (from ImageMagick's rgba: coder) of a square image
whose opaque colours are all in the classic 16-colour palette; fully
transparent pixels go to the AND mask. Usage: pack_ico.py out.ico 32:a.rgba 16:b.rgba
"""
import struct
import sys

PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]


def row_bytes(bits):
    return (bits + 31) // 32 * 4


def entry(size, rgba):
    if len(rgba) != size * size * 4:
        sys.exit(f"expected {size}x{size} RGBA")
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        nibbles, bits = [], []
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            transparent = a < 128
            nibbles.append(0 if transparent else PALETTE.index((r, g, b)))
            bits.append(1 if transparent else 0)
        row = bytearray(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, size, 2))
        xor += row.ljust(row_bytes(size * 4), b"\0")
        packed = bytearray(sum(bit << (7 - j) for j, bit in enumerate(bits[i:i + 8]))
                           for i in range(0, size, 8))
        mask += packed.ljust(row_bytes(size), b"\0")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + table + bytes(xor) + bytes(mask)


def main():
    out, entries = sys.argv[1], sys.argv[2:]
    images = []
    for arg in entries:
        size, path = arg.split(":", 1)
        with open(path, "rb") as f:
            images.append((int(size), entry(int(size), f.read())))
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, body in images:
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(body), offset)
        offset += len(body)
    for _, body in images:
        data += body
    with open(out, "wb") as f:
        f.write(data)


main()
