#!/usr/bin/env python3
"""Judge of a CSV round trip, built on Python's csv module (standard library
only): a collection exported to FIRST, imported into another collection and
exported again to SECOND must give every value back.

  csvroundtrip.py FIRST SECOND CODEC DELIM [--dropped ID,...] [--pictures ID,...]

Both files are read with the codec (a Python codec name) and the delimiter
("tab" for a tab). The field ids of SECOND must be those of FIRST without the
--dropped ones, in the same order. The captions row is not compared (it is
the structure, not the records). Every data row of FIRST must have its row in
SECOND, in order, and every cell of every column SECOND has must be equal,
except the --pictures columns: they name picture files beside each CSV file,
which the import stores again under new names; there the number of names
must be equal and each named file must exist and be a JPEG of the same width
and height. Exits 0 when all holds; otherwise prints the differences.
"""
import csv
import os
import struct
import sys


def read_rows(path, codec, delimiter):
    with open(path, newline="", encoding=codec) as f:
        return list(csv.reader(f, delimiter=delimiter))


def jpeg_size(path):
    """Width and height from the first start-of-frame marker, or None."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\xff\xd8"):
        return None
    at = 2
    while at + 4 <= len(data):
        if data[at] != 0xFF:
            return None
        marker = data[at + 1]
        if marker in (0xD8, 0x01) or 0xD0 <= marker <= 0xD7:
            at += 2
            continue
        (length,) = struct.unpack(">H", data[at + 2:at + 4])
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", data[at + 5:at + 9])
            return width, height
        at += 2 + length
    return None


def picture_sizes(folder, cell):
    names = [n for n in cell.replace("\r", "").split("\n") if n]
    sizes = []
    for name in names:
        path = os.path.join(folder, name)
        sizes.append(jpeg_size(path) if os.path.isfile(path) else "missing " + name)
    return sizes


def main(argv):
    if len(argv) < 5:
        print(__doc__)
        return 2
    first, second, codec, delim = argv[1:5]
    delim = "\t" if delim == "tab" else delim
    options = {"--dropped": [], "--pictures": []}
    rest = argv[5:]
    while rest:
        key = rest.pop(0)
        options[key] = [v for v in rest.pop(0).split(",") if v]
    a = read_rows(first, codec, delim)
    b = read_rows(second, codec, delim)
    problems = []
    if len(a) < 2 or len(b) < 2:
        print("a file lacks its two header rows")
        return 1
    kept = [i for i in a[0] if i not in options["--dropped"]]
    if b[0] != kept:
        problems.append("field ids %r, expected %r" % (b[0], kept))
    if len(a) != len(b):
        problems.append("%d rows, expected %d" % (len(b) - 2, len(a) - 2))
    column_in_a = {field: a[0].index(field) for field in b[0] if field in a[0]}
    for r in range(2, min(len(a), len(b))):
        for k, field in enumerate(b[0]):
            if field not in column_in_a:
                continue
            want = a[r][column_in_a[field]]
            got = b[r][k]
            if field in options["--pictures"]:
                want = picture_sizes(os.path.dirname(first), want)
                got = picture_sizes(os.path.dirname(second), got)
            if want != got:
                problems.append("row %d, %s: %r, expected %r" % (r + 1, field, got, want))
    for p in problems[:40]:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
