#!/usr/bin/env python3
"""Makes the page's icon from the scene's logo: its first letter, gold on a transparent
square, as a PNG. Only the standard library: the logo is an 8-bit indexed PNG, which zlib
and a few lines of filter undoing read, and the icon a plain RGBA PNG.

    favicon.py LOGO.png OUT.png
"""
import struct
import sys
import zlib


def fail(message):
    sys.exit(f"favicon.py: {message}")


def read_indexed_png(path):
    """(width, height, rows of colour indices, palette as RGB triples, transparent index set)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path}: not a PNG file")
    chunks, idat, at = {}, b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if depth != 8 or colour != 3 or interlace:
        fail(f"{path}: not an 8-bit indexed, non-interlaced image")
    raw = zlib.decompress(idat)
    rows, previous = [], bytes(width)
    for y in range(height):
        start = y * (width + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + width])
        for x in range(width):
            left = line[x - 1] if x else 0
            up = previous[x]
            up_left = previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                guess = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - up_left), 2, up_left))
                line[x] = (line[x] + guess[2]) & 255
            elif kind != 0:
                fail(f"{path}: row {y} has an unknown filter {kind}")
        rows.append(bytes(line))
        previous = line
    plte = chunks[b"PLTE"]
    palette = [tuple(plte[i:i + 3]) for i in range(0, len(plte), 3)]
    return width, height, rows, palette


def first_letter(width, rows):
    """The columns of the logo's first letter: the first run of columns with any pixel."""
    used = [any(row[x] for row in rows) for x in range(width)]
    if True not in used:
        fail("the logo is empty")
    left = used.index(True)
    right = left
    while right + 1 < width and used[right + 1]:
        right += 1
    return left, right + 1


def write_png(path, size, rgba_rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\0" + row for row in rgba_rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


def main():
    if len(sys.argv) != 3:
        fail("usage: favicon.py LOGO.png OUT.png")
    logo_path, out_path = sys.argv[1:]
    width, height, rows, palette = read_indexed_png(logo_path)
    left, right = first_letter(width, rows)
    # The letter in the middle of a square as tall as the logo (or as wide as the letter),
    # index 0 left transparent as the scene leaves it.
    size = max(height, right - left)
    x0, y0 = (size - (right - left)) // 2, (size - height) // 2
    canvas = [bytearray(4 * size) for _ in range(size)]
    for y, row in enumerate(rows):
        for x in range(left, right):
            index = row[x]
            if index:
                r, g, b = palette[index]
                at = 4 * (x0 + x - left)
                canvas[y0 + y][at:at + 4] = bytes((r, g, b, 255))
    write_png(out_path, size, [bytes(row) for row in canvas])


if __name__ == "__main__":
    main()
