#!/usr/bin/env python3
"""Writes the EXIF Orientation tag into a JPEG, as a phone's camera does.

    exif_orientation.py IN.jpg OUT.jpg ORIENTATION [--big-endian]
    exif_orientation.py --read FILE.jpg

The tag goes into an APP1 "Exif" segment placed after the JFIF segment (or
right after the start of the file when there is none). The segment's IFD0
holds a few other tags around it, as a camera's does, and an IFD1 follows.
--read prints the Orientation of every Exif segment of the file's header,
one a line, or "none". Written from the EXIF 2.3 and TIFF 6.0 layouts with
the standard library only.
"""
import struct
import sys


def tiff(orientation, big_endian):
    order = '>' if big_endian else '<'
    head = (b'MM' if big_endian else b'II') + struct.pack(order + 'HI', 42, 8)
    # Entries in tag order: Make (ASCII, out of line), Orientation (SHORT),
    # XResolution (RATIONAL, out of line), ResolutionUnit (SHORT).
    make = b'Hoardex test camera\0'
    entries = 4
    ifd0_size = 2 + 12 * entries + 4
    make_at = 8 + ifd0_size
    rational_at = make_at + len(make)
    ifd1_at = rational_at + 8
    ifd = struct.pack(order + 'H', entries)
    ifd += struct.pack(order + 'HHII', 0x010F, 2, len(make), make_at)
    ifd += struct.pack(order + 'HHI', 0x0112, 3, 1) + struct.pack(order + 'HH', orientation, 0)
    ifd += struct.pack(order + 'HHII', 0x011A, 5, 1, rational_at)
    ifd += struct.pack(order + 'HHI', 0x0128, 3, 1) + struct.pack(order + 'HH', 2, 0)
    ifd += struct.pack(order + 'I', ifd1_at)
    # IFD1 (the thumbnail's), with a ResolutionUnit only.
    ifd1 = struct.pack(order + 'H', 1) + struct.pack(order + 'HHI', 0x0128, 3, 1) + struct.pack(order + 'HH', 2, 0)
    ifd1 += struct.pack(order + 'I', 0)
    return head + ifd + make + struct.pack(order + 'II', 72, 1) + ifd1


def app1(orientation, big_endian):
    payload = b'Exif\0\0' + tiff(orientation, big_endian)
    return b'\xff\xe1' + struct.pack('>H', len(payload) + 2) + payload


def read_orientations(data):
    found = []
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if marker in (0xDA, 0xD9):
            break
        length = struct.unpack('>H', data[at + 2:at + 4])[0]
        payload = data[at + 4:at + 2 + length]
        if marker == 0xE1 and payload[:6] == b'Exif\0\0':
            t = payload[6:]
            order = '>' if t[:2] == b'MM' else '<'
            offset = struct.unpack(order + 'I', t[4:8])[0]
            count = struct.unpack(order + 'H', t[offset:offset + 2])[0]
            for i in range(count):
                entry = t[offset + 2 + 12 * i:offset + 14 + 12 * i]
                tag, kind = struct.unpack(order + 'HH', entry[:4])
                if tag == 0x0112:
                    found.append(struct.unpack(order + 'H', entry[8:10])[0])
        at += 2 + length
    return found


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--read':
        found = read_orientations(open(sys.argv[2], 'rb').read())
        print('\n'.join(str(o) for o in found) if found else 'none')
        return
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    flags = [a for a in sys.argv[1:] if a.startswith('--')]
    if len(args) != 3:
        sys.exit(__doc__)
    source, target, orientation = args[0], args[1], int(args[2])
    data = open(source, 'rb').read()
    if data[:2] != b'\xff\xd8':
        sys.exit('not a JPEG: ' + source)
    at = 2
    if data[2:4] == b'\xff\xe0':
        at = 4 + struct.unpack('>H', data[4:6])[0]
    segment = app1(orientation, '--big-endian' in flags)
    open(target, 'wb').write(data[:at] + segment + data[at:])


if __name__ == '__main__':
    main()
