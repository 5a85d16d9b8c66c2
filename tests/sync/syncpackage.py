#!/usr/bin/env python3
"""An independent reader and writer of the sync package, for the tests and
the fuzz seeds. Standard library only.

Layout: big-endian; int32 magic 0x73796E63; QString database file name
(uint32 byte count, 0xFFFFFFFF for null, then UTF-16BE); QByteArray database
(uint32 length, 0xFFFFFFFF for null, then bytes); int32 entry count; per
entry QString relative path and QByteArray content.

    syncpackage.py write OUT DBNAME DBFILE [PATH=FILE ...]
    syncpackage.py read PKG        prints {"name", "database", "entries"} as JSON
                                   (contents as SHA-256 and size)
    syncpackage.py seeds DIR       writes a few packages, good and damaged
"""

import hashlib
import json
import os
import struct
import sys

MAGIC = 0x73796E63


def qstring(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def qbytes(data):
    return struct.pack(">I", len(data)) + data


def package(db_name, db_bytes, entries):
    out = [struct.pack(">i", MAGIC), qstring(db_name), qbytes(db_bytes), struct.pack(">i", len(entries))]
    for path, content in entries:
        out.append(qstring(path))
        out.append(qbytes(content))
    return b"".join(out)


class Cut(Exception):
    pass


def read(data):
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            raise Cut()
        chunk = data[pos:pos + n]
        pos += n
        return chunk

    def field():
        (n,) = struct.unpack(">I", take(4))
        return b"" if n == 0xFFFFFFFF else take(n)

    (magic,) = struct.unpack(">i", take(4))
    if magic != MAGIC:
        raise ValueError("wrong magic")
    name = field().decode("utf-16-be")
    db = field()
    (count,) = struct.unpack(">i", take(4))
    entries = []
    for _ in range(count):
        path = field().decode("utf-16-be")
        content = field()
        entries.append({"path": path, "size": len(content), "sha256": hashlib.sha256(content).hexdigest()})
    if pos != len(data):
        raise ValueError("%d bytes after the last entry" % (len(data) - pos))
    return {"name": name, "database": {"size": len(db), "sha256": hashlib.sha256(db).hexdigest()},
            "entries": entries}


def seeds(folder):
    os.makedirs(folder, exist_ok=True)
    db = b"HoardexFile->" + bytes(range(64))
    samples = {
        "plain": package("coins.hx", db, [("a.jpg", b"\xff\xd8jpeg"), ("b.txt\\custom-files", b"text")]),
        "empty-folder": package("coins.hx", db, []),
        "books": package("books.bhx", db, [("x.jpg\\custom-files\\old", b"deep")]),
        "wrong-magic": b"cnys" + package("coins.hx", db, [])[4:],
        "escape": package("coins.hx", db, [("..\\a.jpg", b"x")]),
        "cut": package("coins.hx", db, [("a.jpg", b"12345")])[:-3],
        "negative-count": package("coins.hx", db, [])[:-4] + struct.pack(">i", -1),
        "long-field": struct.pack(">i", MAGIC) + struct.pack(">I", 0x7FFFFFFF),
    }
    for name, data in samples.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main(argv):
    if len(argv) >= 4 and argv[1] == "write":
        with open(argv[3 + 1], "rb") as f:
            db = f.read()
        entries = []
        for item in argv[5:]:
            path, _, source = item.partition("=")
            with open(source, "rb") as f:
                entries.append((path, f.read()))
        with open(argv[2], "wb") as f:
            f.write(package(argv[3], db, entries))
        return 0
    if len(argv) == 3 and argv[1] == "read":
        with open(argv[2], "rb") as f:
            data = f.read()
        try:
            print(json.dumps(read(data), sort_keys=True))
        except (ValueError, Cut, UnicodeDecodeError) as error:
            print("damaged: %s" % (error or "cut short"), file=sys.stderr)
            return 2
        return 0
    if len(argv) == 3 and argv[1] == "seeds":
        seeds(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
