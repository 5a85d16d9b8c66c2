#!/usr/bin/env python3
"""Independent reader and writer of the settings file "hxset.cfg".

  hxset.py read FILE          prints {"fields": [...], "ends": [...]} as JSON:
                              the fields read whole, in order, and the byte
                              offset where each one ends
  hxset.py write FILE JSON    writes the fields of a JSON list (as printed by
                              read; fewer than 38 fields give a short file)

QDataStream version 12, big-endian. Strings are JSON strings (a null string
reads as ""), byte arrays hex text, the date-time [julian day, ms, time-spec code].
"""
import json
import struct
import sys

TYPES = (["str"] * 4 + ["i32", "bool"] + ["i32"] * 12 +
         ["strlist", "datetime", "i32", "strlist", "balist", "ba", "map", "bool",
          "str", "str", "f64", "i8"] + ["f64"] * 4 + ["str", "i32", "i32", "bool"])
assert len(TYPES) == 38


class Cut(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Cut()
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def value(self, kind):
        if kind == "str":
            n = self.u32()
            if n == 0xFFFFFFFF:
                return ""
            if n % 2:
                raise Cut()
            return self.take(n).decode("utf-16-be")
        if kind == "ba":
            n = self.u32()
            return "" if n == 0xFFFFFFFF else self.take(n).hex()
        if kind == "i32":
            return struct.unpack(">i", self.take(4))[0]
        if kind == "i8":
            return struct.unpack(">b", self.take(1))[0]
        if kind == "bool":
            return self.take(1)[0] != 0
        if kind == "f64":
            return struct.unpack(">d", self.take(8))[0]
        if kind == "datetime":
            jd, ms = struct.unpack(">II", self.take(8))
            return [jd, ms, struct.unpack(">b", self.take(1))[0]]
        if kind == "strlist":
            return [self.value("str") for _ in range(self.u32())]
        if kind == "balist":
            return [self.value("ba") for _ in range(self.u32())]
        if kind == "map":
            out = {}
            for _ in range(self.u32()):
                key = self.value("str")
                out[key] = self.value("str")
            return out
        raise ValueError(kind)


def read(path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    fields, ends = [], []
    try:
        for kind in TYPES:
            fields.append(r.value(kind))
            ends.append(r.pos)
    except Cut:
        pass
    return {"fields": fields, "ends": ends, "size": len(r.data)}


def encode(kind, v):
    if kind == "str":
        if v is None:
            return struct.pack(">I", 0xFFFFFFFF)
        b = v.encode("utf-16-be")
        return struct.pack(">I", len(b)) + b
    if kind == "ba":
        b = bytes.fromhex(v)
        return struct.pack(">I", len(b)) + b
    if kind == "i32":
        return struct.pack(">i", v)
    if kind == "i8":
        return struct.pack(">b", v)
    if kind == "bool":
        return bytes([1 if v else 0])
    if kind == "f64":
        return struct.pack(">d", v)
    if kind == "datetime":
        return struct.pack(">IIb", v[0], v[1], v[2])
    if kind == "strlist":
        return struct.pack(">I", len(v)) + b"".join(encode("str", s) for s in v)
    if kind == "balist":
        return struct.pack(">I", len(v)) + b"".join(encode("ba", s) for s in v)
    if kind == "map":
        return struct.pack(">I", len(v)) + b"".join(encode("str", k) + encode("str", x) for k, x in v.items())
    raise ValueError(kind)


def main():
    if sys.argv[1] == "read":
        print(json.dumps(read(sys.argv[2])))
    elif sys.argv[1] == "write":
        fields = json.loads(sys.argv[3])
        with open(sys.argv[2], "wb") as f:
            f.write(b"".join(encode(k, v) for k, v in zip(TYPES, fields)))
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main()
