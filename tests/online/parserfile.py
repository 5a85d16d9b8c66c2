#!/usr/bin/env python3
"""Writes parser files (a Qt data stream at version 12) for the tests,
independently of the program's reader.

  parserfile.py write OUT SPEC.json   one file from a description
  parserfile.py batch SPECS.json      many: {"out path": description, ...}
  parserfile.py seeds DIR             a few files for the fuzz corpus

The description is a JSON object:
  version, name      the set's two texts
  parsers            [{"name": ..., "scripts": [...]}, ...]
  magic, format      override the head (default 0x00707273 and 2)
  count              override the parser count written
  cut                keep only this many bytes of the result
"""
import json
import struct
import sys

MAGIC = 0x00707273
FORMAT = 2


def qstring(text):
    if text is None:
        return struct.pack(">I", 0xFFFFFFFF)
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def qstringlist(items):
    return struct.pack(">I", len(items)) + b"".join(qstring(s) for s in items)


def build(spec):
    parsers = spec.get("parsers", [])
    out = struct.pack(">i", spec.get("magic", MAGIC))
    out += struct.pack(">i", spec.get("format", FORMAT))
    out += qstring(spec.get("version", ""))
    out += qstring(spec.get("name", ""))
    out += struct.pack(">i", spec.get("count", len(parsers)))
    for parser in parsers:
        out += qstring(parser["name"]) + qstringlist(parser.get("scripts", []))
    if "cut" in spec:
        out = out[: spec["cut"]]
    return out


def seeds(folder):
    import os
    samples = {
        "set.prh": {"version": "2021-05", "name": "General",
                    "parsers": [{"name": "Init", "scripts": ["PTools.setParserList(['a'])", "1"]},
                                {"name": "Amazon", "scripts": ["0", "1", "2", "3", "4", "5", "decoder"]}]},
        "empty.prb": {"version": "1", "name": "Books", "parsers": []},
        "more.prs": {"version": "1", "name": "Stamps", "count": 5,
                     "parsers": [{"name": "Colnect", "scripts": ["x"] * 8}]},
        "oldformat.prh": {"format": 1, "version": "1", "name": "Old"},
    }
    os.makedirs(folder, exist_ok=True)
    for name, spec in samples.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(build(spec))


def main(argv):
    if len(argv) == 4 and argv[1] == "write":
        with open(argv[3], encoding="utf-8") as f:
            spec = json.load(f)
        with open(argv[2], "wb") as f:
            f.write(build(spec))
        return 0
    if len(argv) == 3 and argv[1] == "batch":
        with open(argv[2], encoding="utf-8") as f:
            specs = json.load(f)
        for path, spec in specs.items():
            with open(path, "wb") as f:
                f.write(build(spec))
        return 0
    if len(argv) == 3 and argv[1] == "seeds":
        seeds(argv[2])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
