#!/usr/bin/env python3
"""Writes Background.bmp: the desktop picture while the animated wallpaper runs
without composition. It is one flat field of the overlay's key colour
(red 16, green 0, blue 16), so the overlay shows through wherever the desktop
is not covered by icons. Stretched by the desktop, so a small picture serves.

Usage: make_background_bmp.py OUTPUT.bmp
"""
import struct
import sys

SIZE = 64
KEY_BGR = bytes((16, 0, 16))


def main(path):
    row = KEY_BGR * SIZE
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * SIZE
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + pixels)


if __name__ == "__main__":
    main(sys.argv[1])
