#!/usr/bin/env python3
"""Writes a CSV file laid out as other collection programs write theirs:
one header line of captions, cells quoted only where needed, LF line ends,
ISO 8601 dates and a picture column naming files relative to the CSV.

    peercsv.py OUT ROWS TITLE AUTHOR DATE PRICE PICTURE [EXTRA...]

The column captions are given in that order (text, text, date, number,
picture); each EXTRA is one more text column. Prints one JSON object per row
with the values written, for the test to compare with what it imported.
"""
import csv
import datetime
import json
import sys


def main():
    out, rows, captions = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    start = datetime.date(1990, 1, 1)
    written = []
    with open(out, "w", encoding="utf-8", newline="") as f:
        w = csv.writer(f, quoting=csv.QUOTE_MINIMAL, lineterminator="\n")
        w.writerow(captions)
        for i in range(rows):
            day = start + datetime.timedelta(days=37 * i)
            title = 'Book %d, "part %d"' % (i + 1, i % 3) if i % 4 == 1 else "Book %d" % (i + 1)
            row = [title, "Writer %d" % (i % 5), day.isoformat(), "%d.5" % (i + 10),
                   "covers/cover%d.png" % (i + 1)]
            row += ["%s %d" % (c, i) for c in captions[5:]]
            w.writerow(row)
            written.append({"title": title, "year": day.year, "month": day.month, "day": day.day,
                            "price": i + 10.5, "picture": row[4]})
    print(json.dumps(written))


if __name__ == "__main__":
    main()
