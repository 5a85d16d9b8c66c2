#!/usr/bin/env python3
"""Reads a CSV file the way another program would, with Python's csv module
(standard library only), and prints its records as JSON.

  csvcells.py FILE CODEC DELIM FIELD [FIELD ...]

The file is read with the codec (a Python codec name) and the delimiter
("tab" for a tab). Its first row names the field ids, its second the
captions; every row after them is a record. Prints a JSON list with one list
per record: the cells of the named fields, in the order given. Exits 1 when a
field is not among the ids or the file lacks its two header rows.
"""
import csv
import json
import sys


def main(argv):
    if len(argv) < 5:
        print(__doc__)
        return 2
    path, codec, delim = argv[1:4]
    delim = "\t" if delim == "tab" else delim
    with open(path, newline="", encoding=codec) as f:
        rows = list(csv.reader(f, delimiter=delim))
    if len(rows) < 2:
        print("the file lacks its two header rows")
        return 1
    try:
        columns = [rows[0].index(field) for field in argv[4:]]
    except ValueError as missing:
        print("field ids %r: %s" % (rows[0], missing))
        return 1
    print(json.dumps([[row[c] if c < len(row) else None for c in columns] for row in rows[2:]]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
