#!/usr/bin/env python3
"""An independent reader and writer of the sync package, for the tests and
the fuzz seeds. Standard library only.

Layout: big-endian; int32 magic 0x73796E63; QString database file name
(uint32 byte count, then UTF-16BE); QByteArray database (uint32 length, then
bytes); int32 entry count; per entry QString relative path and QByteArray
content. An empty field has the length 0. A length over 200,000,000 is
damage, and so is the null length 0xFFFFFFFF, an odd byte count of a text
and a negative entry count.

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
MAX_FIELD = 200000000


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
        if n > MAX_FIELD:
            raise ValueError("a field of %d bytes" % n)
        return take(n)

    def text():
        data = field()
        if len(data) % 2:
            raise ValueError("a text of %d bytes" % len(data))
        return data.decode("utf-16-be")

    (magic,) = struct.unpack(">i", take(4))
    if magic != MAGIC:
        raise ValueError("wrong magic")
    name = text()
    db = field()
    (count,) = struct.unpack(">i", take(4))
    if count < 0:
        raise ValueError("entry count %d" % count)
    entries = []
    for _ in range(count):
        path = text()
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
        "empty-file": package("coins.hx", db, [("a.jpg", b""), ("b.jpg", b"b")]),
        "null-content": package("coins.hx", db, [])[:-4] + struct.pack(">iI", 1, 0) + struct.pack(">I", 0xFFFFFFFF),
        "odd-text": package("d.hx", b"DATABASE", [])[:-4] + struct.pack(">iI", 1, 3) + b"abc" + qstring("evil.jpg")
        + qbytes(b"e"),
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
            print("damaged: %s" % (str(error) or "cut short"), file=sys.stderr)
            return 2
        return 0
    if len(argv) == 3 and argv[1] == "seeds":
        seeds(argv[2])
        return 0
    print(__doc__, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
