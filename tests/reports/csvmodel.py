#!/usr/bin/env python3
"""Independent reader and writer of CSV files for the CSV tests, built on
Python's csv module (standard library only).

  csvmodel.py check FILE CODEC DELIM
      Reads FILE (no byte-order mark allowed), writes its rows back with
      every cell quoted and CR LF line ends, and exits 0 only when that is
      byte for byte the file. Prints the rows as JSON.
  csvmodel.py write FILE CODEC DELIM LINEEND BOM < rows.json
      Writes the rows of the JSON list with minimal quoting. LINEEND is
      "crlf" or "lf"; BOM is "bom" or "nobom".
  csvmodel.py numbers FILE CODEC DELIM ID [ID ...]
      Reads FILE and prints, as JSON, an object that gives for each field
      id (the ids are the first row) the list of its cells read by Python's
      float(). Exits 3 when such a cell is written with an exponent.
  csvmodel.py seeds DIR
      Writes a few CSV files as seeds for the reader's fuzz target.
"""
import csv
import io
import json
import sys

CODECS = {
    "UTF-8": "utf-8",
    "UTF-16": "utf-16-le",  # without a mark, the machine's order: little-endian here
    "UTF-16BE": "utf-16-be",
    "UTF-16LE": "utf-16-le",
}
BOMS = {"utf-8": b"\xef\xbb\xbf", "utf-16-le": b"\xff\xfe", "utf-16-be": b"\xfe\xff"}


def codec(name):
    if name in CODECS:
        return CODECS[name]
    if name.startswith("Windows-"):
        return "cp" + name[len("Windows-"):]
    raise SystemExit("unknown codec " + name)


def delimiter(text):
    return "\t" if text == "tab" else text


def check(path, codec_name, delim):
    data = open(path, "rb").read()
    enc = codec(codec_name)
    for bom in BOMS.values():
        if data.startswith(bom) and (enc.startswith("utf-8") or enc.startswith("utf-16")) and BOMS.get(enc) == bom:
            print("byte-order mark found", file=sys.stderr)
            return 1
    text = data.decode(enc)
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delim, strict=True))
    out = io.StringIO(newline="")
    csv.writer(out, delimiter=delim, quoting=csv.QUOTE_ALL, lineterminator="\r\n").writerows(rows)
    again = out.getvalue().encode(enc)
    json.dump(rows, sys.stdout, ensure_ascii=True)
    if again != data:
        print("rewritten file differs", file=sys.stderr)
        return 2
    return 0


def numbers(path, codec_name, delim, ids):
    text = open(path, "rb").read().decode(codec(codec_name))
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delim, strict=True))
    result = {}
    for field in ids:
        column = rows[0].index(field)
        cells = [row[column] for row in rows[2:]]
        for cell in cells:
            if "e" in cell.lower():
                print("exponent in " + field + ": " + cell, file=sys.stderr)
                return 3
        result[field] = [float(cell) for cell in cells]
    json.dump(result, sys.stdout)
    return 0


def write(path, codec_name, delim, line_end, bom):
    rows = json.load(sys.stdin)
    out = io.StringIO(newline="")
    terminator = "\r\n" if line_end == "crlf" else "\n"
    csv.writer(out, delimiter=delim, quoting=csv.QUOTE_MINIMAL, lineterminator=terminator).writerows(rows)
    enc = codec(codec_name)
    data = out.getvalue().encode(enc)
    if bom == "bom":
        data = BOMS[enc] + data
    open(path, "wb").write(data)
    return 0


SEED_ROWS = [
    ["s", "n", "i", "d", "t", "r", "l", "h", "a", "p", "c", "k"],
    ["S", "N", "I", "D", "T", "R", "L", "H", "A", "P", "C", "K"],
    ["say \"hi\"", "-1.2,5", "12.9", "01/15/2020", "red; BLUE; ", "*****", "-33.8; 151.2",
     "10:05:07", "Ann; Bo", "img0000002a.jpg\r\n../x.png\r\n", "9", "a,b"],
    ["", "1e308", "-1e30", "-/-/99999", ";;", "4", "N 1 E 2", "656647", "", "", "", "\r\n"],
]


def seeds(folder):
    import os
    os.makedirs(folder, exist_ok=True)
    cases = [("comma_crlf", ",", "\r\n", "utf-8"), ("semicolon_lf", ";", "\n", "utf-8"),
             ("tab_utf16", "\t", "\r\n", "utf-16")]
    for name, delim, term, enc in cases:
        out = io.StringIO(newline="")
        csv.writer(out, delimiter=delim, quoting=csv.QUOTE_MINIMAL, lineterminator=term).writerows(SEED_ROWS)
        open(os.path.join(folder, name + ".csv"), "wb").write(out.getvalue().encode(enc))
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "seeds":
        return seeds(argv[2])
    if len(argv) == 5 and argv[1] == "check":
        return check(argv[2], argv[3], delimiter(argv[4]))
    if len(argv) >= 6 and argv[1] == "numbers":
        return numbers(argv[2], argv[3], delimiter(argv[4]), argv[5:])
    if len(argv) == 7 and argv[1] == "write":
        return write(argv[2], argv[3], delimiter(argv[4]), argv[5], argv[6])
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
