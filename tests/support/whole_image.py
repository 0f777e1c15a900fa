#!/usr/bin/env python3
"""Checks that each PNG or GIF named is whole: every PNG chunk there with its CRC, the
pixel data inflating to its end, IEND last; every GIF block walked from the header to the
trailer with nothing after it. Prints what is wrong with the first one that is not, and
exits 1. Usage: whole_image.py FILE..."""
import struct
import sys
import zlib


def check_png(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return 'no PNG signature'
    at, idat, last = 8, b'', b''
    while at < len(data):
        if at + 12 > len(data):
            return 'cut off inside a chunk header'
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(data):
            return 'cut off inside a %s chunk' % kind.decode('latin-1')
        (crc,) = struct.unpack('>I', data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            return 'bad CRC in a %s chunk' % kind.decode('latin-1')
        if kind == b'IDAT':
            idat += body
        last = kind
        at += 12 + length
    if last != b'IEND':
        return 'no IEND chunk at the end'
    try:
        z = zlib.decompressobj()
        z.decompress(idat)
        if not z.eof:
            return 'the pixel data stops before its end'
    except zlib.error as e:
        return 'bad pixel data: %s' % e
    return None


def sub_blocks(data, at):
    while True:
        if at >= len(data):
            return None
        n = data[at]
        at += 1
        if n == 0:
            return at
        at += n


def check_gif(data):
    if data[:6] not in (b'GIF87a', b'GIF89a') or len(data) < 13:
        return 'no GIF header'
    flags = data[10]
    at = 13 + (3 * 2 ** ((flags & 7) + 1) if flags & 0x80 else 0)
    images = 0
    while at < len(data):
        block = data[at]
        if block == 0x3B:
            return None if at == len(data) - 1 and images else 'bytes after the trailer' if images else 'no image'
        if block == 0x21:
            at = sub_blocks(data, at + 2)
        elif block == 0x2C:
            if at + 10 > len(data):
                return 'cut off inside an image descriptor'
            f = data[at + 9]
            at += 10 + (3 * 2 ** ((f & 7) + 1) if f & 0x80 else 0) + 1
            at = sub_blocks(data, at)
            images += 1
        else:
            return 'unknown block %02X at byte %d' % (block, at)
        if at is None:
            return 'cut off inside a block'
    return 'no trailer: the GIF was cut off'


for name in sys.argv[1:]:
    with open(name, 'rb') as f:
        data = f.read()
    problem = check_gif(data) if data[:3] == b'GIF' else check_png(data)
    if problem:
        print('%s: %s' % (name, problem))
        sys.exit(1)
