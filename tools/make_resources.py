#!/usr/bin/env python3
"""Writes the icon, cursors and button bitmaps of tolvane32 or tolvane_ines into a folder.

The pictures are simple shapes drawn here, so the build needs no art files:
  make_resources.py OUTPUT_FOLDER        (tolvane32)
  make_resources.py ines OUTPUT_FOLDER   (tolvane_ines)
"""
import math
import os
import struct
import sys

FACE = (192, 192, 192)  # light grey, the button face of the main window
DARK = (40, 40, 40)
RED = (200, 0, 0)
GREEN = (0, 150, 0)
BLUE = (0, 60, 200)
WHITE = (255, 255, 255)


class Picture:
    def __init__(self, width, height, background=FACE):
        self.width = width
        self.height = height
        self.pixels = [[background] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, colour)

    def disc(self, cx, cy, r, colour):
        for y in range(self.height):
            for x in range(self.width):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, colour)

    def triangle_right(self, x0, y0, x1, y1, colour):
        mid = (y0 + y1) / 2
        for x in range(x0, x1):
            half = (y1 - y0) / 2 * (1 - (x - x0) / max(1, x1 - x0))
            for y in range(int(mid - half), int(math.ceil(mid + half))):
                self.set(x, y, colour)

    def triangle_vertical(self, x0, y0, x1, y1, up, colour):
        mid = (x0 + x1) / 2
        for y in range(y0, y1):
            t = (y - y0) / max(1, y1 - y0 - 1)
            half = (x1 - x0) / 2 * (t if up else 1 - t)
            for x in range(int(mid - half), int(math.ceil(mid + half))):
                self.set(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0), 1) * 2) + 1
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for dx in range(width):
                for dy in range(width):
                    self.set(int(round(x)) + dx, int(round(y)) + dy, colour)

    def ring(self, cx, cy, outer, inner, colour, keep=lambda angle: True):
        for y in range(self.height):
            for x in range(self.width):
                d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
                angle = math.degrees(math.atan2(cy - (y + 0.5), x + 0.5 - cx)) % 360
                if inner * inner <= d <= outer * outer and keep(angle):
                    self.set(x, y, colour)

    def text(self, x, y, text, colour, scale=1):
        """Capitals and digits of a 5 x 7 font."""
        for ch in text:
            rows = FONT.get(ch, FONT[" "])
            for row, bits in enumerate(rows):
                for col in range(5):
                    if bits & (16 >> col):
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale,
                                  y + (row + 1) * scale, colour)
            x += 6 * scale


FONT = {
    " ": (0, 0, 0, 0, 0, 0, 0),
    "1": (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E),
    "2": (0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F),
    "3": (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E),
    "A": (0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11),
    "E": (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F),
    "I": (0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E),
    "L": (0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F),
    "N": (0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11),
    "O": (0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E),
    "S": (0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E),
    "T": (0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04),
    "V": (0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04),
}


def bmp_bytes(picture):
    row_bytes = (picture.width * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(picture.height)):
        row = bytearray()
        for r, g, b in picture.pixels[y]:
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<IiiHHIIiiII", 40, picture.width, picture.height, 1, 24, 0, len(data),
                         2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(data), 0, 0,
                              14 + len(header))
    return file_header + header + data


def icon_bytes(picture):
    """A 32-bit icon with one image; every pixel is opaque."""
    size = picture.width
    xor = bytearray()
    for y in reversed(range(size)):
        for r, g, b in picture.pixels[y]:
            xor += bytes((b, g, r, 255))
    and_row = ((size + 31) // 32) * 4
    mask = b"\0" * (and_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask),
                         0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def cursor_bytes(shape, hotspot):
    """A 32 x 32 monochrome cursor; shape rows use 'X' black, 'o' white, others transparent."""
    size = 32
    rows = [line.ljust(size)[:size] for line in shape] + [""] * (size - len(shape))
    rows = [r.ljust(size) for r in rows]
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):
        xor_bits = 0
        mask_bits = 0
        for x, c in enumerate(row):
            bit = 1 << (31 - x)
            if c == "o":
                xor_bits |= bit
            elif c != "X":
                mask_bits |= bit
        xor += struct.pack(">I", xor_bits)
        mask += struct.pack(">I", mask_bits)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor) + len(mask),
                         0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, hotspot[0], hotspot[1], len(image), 22)
    return directory + entry + image


def cross_shape(white_core):
    c = "o" if white_core else "X"
    lines = []
    for y in range(31):
        if y == 15:
            lines.append(c * 31)
        else:
            lines.append(" " * 15 + c)
    return lines


def hand_shape():
    lines = []
    for y in range(24):
        if y < 10:
            lines.append(" " * 6 + "XooX")
        else:
            lines.append(" " * 2 + "X" + "o" * 10 + "X")
    lines.append(" " * 2 + "X" * 12)
    return lines


def gear(picture, cx, cy, colour):
    picture.ring(cx, cy, 8, 5, colour, lambda a: (a + 11) % 45 < 22)
    picture.ring(cx, cy, 6, 2.5, colour)


def loop_arrows(picture, cx, cy, colour):
    # Two arcs chasing each other round, each with its head.
    picture.ring(cx, cy, 7, 4.5, colour, lambda a: 20 < a < 160 or 200 < a < 340)
    picture.triangle_vertical(cx + 3, cy - 1, cx + 10, cy + 3, False, colour)
    picture.triangle_vertical(cx - 10, cy - 3, cx - 3, cy + 1, True, colour)


def button_pictures():
    pictures = {}
    p = Picture(32, 18)
    p.disc(16, 9, 7, RED)
    pictures["record.bmp"] = p
    p = Picture(32, 18)
    p.rect(10, 3, 22, 15, DARK)
    pictures["stop.bmp"] = p
    p = Picture(32, 18)
    p.rect(10, 3, 14, 15, DARK)
    p.rect(18, 3, 22, 15, DARK)
    pictures["pause.bmp"] = p
    p = Picture(24, 18)
    gear(p, 12, 9, DARK)
    pictures["config.bmp"] = p
    p = Picture(20, 18)
    points = [(x, 9 - 6 * math.sin(x / 19 * 4 * math.pi) * (1 - x / 30)) for x in range(20)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        p.line(x0, y0, x1, y1, BLUE)
    pictures["waveform.bmp"] = p
    p = Picture(20, 18)
    p.rect(1, 1, 19, 17, DARK)
    for i, colour in enumerate(((255, 220, 0), (255, 120, 0), (200, 40, 160))):
        # Falling sweeps, as calls look in a spectrogram.
        x0 = 3 + i * 5
        p.line(x0, 3, x0 + 3, 14, colour)
    pictures["spectrogram.bmp"] = p
    p = Picture(20, 18)
    for i, h in enumerate((4, 9, 13, 7, 11)):
        p.rect(2 + i * 3, 16 - h, 4 + i * 3, 16, GREEN)
    pictures["amplitude.bmp"] = p
    # 14 wide: doubled, buttons 8 and 9 must end left of button 10.
    p = Picture(14, 7)
    p.triangle_vertical(3, 0, 11, 7, True, DARK)
    pictures["contrup.bmp"] = p
    p = Picture(14, 7)
    p.triangle_vertical(3, 0, 11, 7, False, DARK)
    pictures["contrdown.bmp"] = p
    p = Picture(24, 18)
    p.rect(3, 7, 15, 11, BLUE)
    p.triangle_right(15, 3, 22, 15, BLUE)
    pictures["transfer.bmp"] = p
    for n in (1, 2, 3):
        p = Picture(20, 18)
        p.disc(10, 9, 8, DARK)
        p.text(8, 6, str(n), WHITE)
        pictures[f"button{n}.bmp"] = p
    p = Picture(32, 18)
    p.triangle_right(11, 3, 23, 15, GREEN)
    pictures["play.bmp"] = p
    p = Picture(32, 18)
    loop_arrows(p, 16, 9, DARK)
    pictures["loop.bmp"] = p
    p = Picture(16, 16)
    p.rect(2, 2, 14, 14, DARK)
    p.rect(3, 3, 13, 13, FACE)
    p.disc(8, 8, 4, RED)
    pictures["buttoni.bmp"] = p
    p = Picture(120, 40)
    p.rect(0, 0, 120, 40, WHITE)
    p.rect(0, 0, 120, 2, BLUE)
    p.rect(0, 38, 120, 40, BLUE)
    p.text(18, 5, "TOLVANE", DARK, 2)
    points = [(x, 30 - 5 * math.sin(x / 119 * 9 * math.pi) * math.exp(-x / 60)) for x in range(120)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        p.line(x0, y0, x1, y1, BLUE)
    pictures["logo.bmp"] = p
    pictures.update(gps_fix_pictures())
    return pictures


def gps_fix_pictures():
    """The GPS window's fix pictures: a green "3", an amber "2", a red cross for no fix."""
    pictures = {}
    for name, colour, digit in (("gps_fix3d.bmp", GREEN, "3"), ("gps_fix2d.bmp", (220, 140, 0), "2")):
        p = Picture(18, 13)
        p.disc(9, 6.5, 6.5, colour)
        p.text(7, 3, digit, WHITE)
        pictures[name] = p
    p = Picture(18, 13)
    p.disc(9, 6.5, 6.5, RED)
    p.line(6, 3.5, 12, 9.5, WHITE)
    p.line(6, 9.5, 12, 3.5, WHITE)
    pictures["gps_nofix.bmp"] = p
    return pictures


def write_ines(write):
    """The legacy program's set: the same button faces, its own icon, strip cursor and logo."""
    pictures = button_pictures()
    for name in ("record.bmp", "stop.bmp", "pause.bmp", "config.bmp", "waveform.bmp",
                 "spectrogram.bmp", "amplitude.bmp", "contrup.bmp", "contrdown.bmp",
                 "transfer.bmp", "button1.bmp", "button2.bmp", "button3.bmp", "play.bmp",
                 "buttoni.bmp"):
        write(name, bmp_bytes(pictures[name]))
    logo = Picture(120, 40)
    logo.rect(0, 0, 120, 40, WHITE)
    logo.rect(0, 0, 120, 2, GREEN)
    logo.rect(0, 38, 120, 40, GREEN)
    logo.text(18, 4, "TOLVANE", DARK, 2)
    logo.text(48, 24, "INES", GREEN, 2)
    write("ines_logo.bmp", bmp_bytes(logo))
    icon = Picture(32, 32, WHITE)
    icon.disc(16, 16, 14, GREEN)
    icon.text(10, 9, "I", WHITE, 2)
    write("ines_program.ico", icon_bytes(icon))
    write("ines_strip.cur", cursor_bytes(cross_shape(False), (15, 15)))


def main():
    arguments = sys.argv[1:]
    ines = len(arguments) == 2 and arguments[0] == "ines"
    if len(arguments) != (2 if ines else 1):
        sys.exit(__doc__)
    folder = arguments[-1]
    os.makedirs(folder, exist_ok=True)

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    if ines:
        write_ines(write)
        return
    for name, picture in button_pictures().items():
        write(name, bmp_bytes(picture))
    icon = Picture(32, 32, WHITE)
    icon.disc(16, 16, 14, BLUE)
    for x in range(4, 28):
        icon.set(x, int(16 + 8 * math.sin((x - 4) / 23 * 4 * math.pi)), WHITE)
    write("tolvane.ico", icon_bytes(icon))
    write("strip.cur", cursor_bytes(cross_shape(False), (15, 15)))
    write("strip_dark.cur", cursor_bytes(cross_shape(True), (15, 15)))
    write("cross.cur", cursor_bytes(cross_shape(False)[8:23], (15, 7)))
    write("hand.cur", cursor_bytes(hand_shape(), (7, 0)))


if __name__ == "__main__":
    main()
