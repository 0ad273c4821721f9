#!/usr/bin/env python3
"""Writes the plug-in's toolbar pictures: a small stack of three cards, 16 x 16 and 24 x 24,
in 16 colours (silver background) and 256 colours (magenta background). The background is the
colour the host treats as transparent. Run from any folder; the .bmp files land beside this script."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The standard 16-colour palette, RGB.
VGA16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, NAVY, SILVER, GREY, WHITE, MAGENTA, YELLOW = (0, 0, 0), (0, 0, 0x80), (0xC0, 0xC0, 0xC0), \
    (0x80, 0x80, 0x80), (0xFF, 0xFF, 0xFF), (0xFF, 0x00, 0xFF), (0xFF, 0xFF, 0x00)


def card_stack(size, background):
    """Rows top to bottom of RGB tuples: three cards, each offset down-right by a step."""
    pixels = [[background] * size for _ in range(size)]
    step = 2 if size == 16 else 3
    width = size - 2 * step - 2
    height = size - 2 * step - 3
    for n, fill in enumerate((WHITE, WHITE, YELLOW)):
        left, top = 1 + n * step, 1 + n * step
        for y in range(top, top + height):
            for x in range(left, left + width):
                edge = y in (top, top + height - 1) or x in (left, left + width - 1)
                pixels[y][x] = BLACK if edge else fill
    # Text lines on the front card.
    left, top = 1 + 2 * step, 1 + 2 * step
    for y in range(top + 2, top + height - 1, 2):
        for x in range(left + 2, left + width - 2):
            pixels[y][x] = NAVY if y == top + 2 else GREY
    return pixels


def bmp(pixels, bits, palette):
    size = len(pixels)
    index = {colour: i for i, colour in enumerate(palette)}
    row_bytes = ((size * bits + 31) // 32) * 4
    data = bytearray()
    for row in reversed(pixels):  # bottom-up
        line = bytearray()
        if bits == 4:
            for x in range(0, size, 2):
                line.append((index[row[x]] << 4) | index[row[x + 1]])
        else:
            line.extend(index[c] for c in row)
        line.extend(b"\0" * (row_bytes - len(line)))
        data += line
    colours = len(palette)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, bits, 0, len(data), 2835, 2835, colours, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return header + info + table + bytes(data)


def palette256():
    colours = list(VGA16)
    colours += [(0, 0, 0)] * (256 - len(colours))
    return colours


PICTURES = [
    ("small16.bmp", 16, 4, VGA16, SILVER),
    ("small256.bmp", 16, 8, palette256(), MAGENTA),
    ("large16.bmp", 24, 4, VGA16, SILVER),
    ("large256.bmp", 24, 8, palette256(), MAGENTA),
]

if __name__ == "__main__":
    for name, size, bits, palette, background in PICTURES:
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(bmp(card_stack(size, background), bits, palette))
