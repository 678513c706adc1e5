#!/usr/bin/env python3
"""Checks the colours of cells in a screenshot of a viewer HTML page.

Usage: png_cells.py SHOT.PNG COLUMNS ROWS < checks

The block of the page is found as the bounding box of its pure black
pixels (the page around it is dark grey); it holds COLUMNS x ROWS cells.
Each line of checks is "column row RRGGBB what" (1-based cell); the pixel at
the centre of that cell must have that colour. Prints each mismatch and
exits 1 if there was any. Only the standard library: zlib decodes the PNG.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise SystemExit(f"{path}: unsupported PNG (depth {depth}, colour {colour})")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    path, columns, cell_rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    width, height, channels, rows = read_png(path)

    def pixel(x, y):
        line = rows[y]
        return tuple(line[x * channels:x * channels + 3])

    black = [(x, y) for y in range(height) for x in range(width) if pixel(x, y) == (0, 0, 0)]
    if not black:
        raise SystemExit(f"{path}: no black block")
    left = min(x for x, _ in black)
    right = max(x for x, _ in black) + 1
    top = min(y for _, y in black)
    bottom = max(y for _, y in black) + 1
    cell_w = (right - left) / columns
    cell_h = (bottom - top) / cell_rows
    print(f"block {left},{top} to {right},{bottom}: cells {cell_w:.2f} x {cell_h:.2f} px")
    bad = 0
    for line in sys.stdin:
        parts = line.split(None, 3)
        if len(parts) < 3:
            continue
        column, row, expected = int(parts[0]), int(parts[1]), parts[2].lower()
        what = parts[3].strip() if len(parts) > 3 else ""
        x = int(left + (column - 0.5) * cell_w)
        y = int(top + (row - 0.5) * cell_h)
        got = "%02x%02x%02x" % pixel(x, y)
        if got != expected:
            print(f"cell {column},{row} ({what}): {got}, expected {expected}")
            bad += 1
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
