#!/usr/bin/env python3
# draw_pictures.py -- draws this example's logo (logo.png, 448x88, transparent around the
# letters) and signature (signature.gif, 40x8, GIF89a with a transparent colour), so that both
# are made from this file alone. Run it in this folder: python3 draw_pictures.py
import struct
import zlib

# 5x7 capitals of our own, one string of five columns a row.
GLYPHS = {
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'K': ['#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'],
    'Y': ['#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..'],
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'N': ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
    'D': ['####.', '#...#', '#...#', '#...#', '#...#', '#...#', '####.'],
    'G': ['.####', '#....', '#....', '#..##', '#...#', '#...#', '.###.'],
}


def png(path, width, height, rgba):
    rows = b''.join(b'\0' + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) +
                  chunk(b'IEND', b''))


def draw_logo():
    width, height, scale = 448, 88, 8
    word = 'SKYBOUND'
    left = (width - (len(word) * 6 - 1) * scale) // 2
    top = (height - 7 * scale) // 2
    ink = [[False] * width for _ in range(height)]
    for n, letter in enumerate(word):
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit != '#':
                    continue
                for y in range(scale):
                    for x in range(scale - 1):  # a dark seam between the cells
                        ink[top + row * scale + y][left + (n * 6 + col) * scale + x] = True
    rgba = []
    for y in range(height):
        for x in range(width):
            if ink[y][x]:
                # Sky at the top to white at the horizon, in eight bands.
                band = (y - top) * 8 // (7 * scale)
                rgba += [40 + band * 27, 120 + band * 16, 255, 255]
            elif any(ink[yy][xx] for yy in (y - 2, y, y + 2) for xx in (x - 2, x, x + 2)
                     if 0 <= yy < height and 0 <= xx < width):
                rgba += [8, 16, 64, 255]  # a dark blue outline
            else:
                rgba += [0, 0, 0, 0]
    png('logo.png', width, height, rgba)


def draw_signature():
    width, height = 40, 8
    palette = [(0, 0, 0), (255, 208, 64), (255, 255, 255)] + [(0, 0, 0)] * 253
    pixels = [0] * (width * height)
    for n, letter in enumerate('NG'):
        for row, bits in enumerate(GLYPHS[letter]):
            for col, bit in enumerate(bits):
                if bit == '#':
                    pixels[row * width + 2 + n * 7 + col] = 1 if row < 4 else 2
    # LZW with a clear code every 200 codes, so every code stays 9 bits wide.
    codes = []
    for i, index in enumerate(pixels):
        if i % 200 == 0:
            codes.append(256)
        codes.append(index)
    codes.append(257)
    data, acc, bits = bytearray(), 0, 0
    for code in codes:
        acc |= code << bits
        bits += 9
        while bits >= 8:
            data.append(acc & 255)
            acc >>= 8
            bits -= 8
    if bits:
        data.append(acc & 255)
    gif = b'GIF89a' + struct.pack('<HHBBB', width, height, 0xF7, 0, 0)
    gif += bytes(c for rgb in palette for c in rgb)
    gif += b'\x21\xF9\x04\x01\x00\x00\x00\x00'  # colour 0 is transparent
    gif += b',' + struct.pack('<HHHHB', 0, 0, width, height, 0) + b'\x08'
    for i in range(0, len(data), 255):
        gif += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    with open('signature.gif', 'wb') as out:
        out.write(gif + b'\x00;')


draw_logo()
draw_signature()
