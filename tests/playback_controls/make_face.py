#!/usr/bin/env python3
"""Writes the face picture of the touch-panel tests: a 24-bit BMP of 60 x 40 pixels, its left
half blue and its right half red, so that the scaled picture can be found on the screen."""
import struct
import sys

WIDTH, HEIGHT = 60, 40
BLUE, RED = (200, 0, 0), (0, 0, 200)  # stored as blue, green, red


def main(path):
    row_bytes = (WIDTH * 3 + 3) // 4 * 4
    rows = []
    for _ in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            row += bytes(BLUE if x < WIDTH // 2 else RED)
        row += bytes(row_bytes - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main(sys.argv[1])
