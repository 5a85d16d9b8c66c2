#!/usr/bin/env python3
"""Reads the header row of a list report's first page with poppler's tools,
written apart from the program: which letters each column's header prints,
on how many lines, and whether they stay inside the header's cells.

    listheaders.py [--padding PT] PDF CAPTION...

The captions are the table's headers from left to right. The page is drawn
at 144 dots per inch: a pixel row dark across most of the table is a
horizontal border, and the runs of rows between such borders are the rows
of the table (the spacing between two rows is too thin to count). The first
such run is the header row, the next the first body row. In the header row,
a pixel column dark from its top to its bottom is a vertical border, and the
spans between borders wider than the spacing between cells are the columns.
Each word pdftotext finds in the header row belongs to the column its middle
lies in. A column's content is its span less the cells' padding (PT a side,
0 when not given).

Prints one JSON object:
    columns:  the number of columns found;
    header:   the header row's top and bottom (pt);
    spans:    per column, the left and right of its cells inside their
              borders (pt);
    firstRow: the first body row's top and bottom (pt), or null;
    words:    the number of words printed in the header row;
    marks:    how many of them hold the mark U+2026;
    outside:  the header words whose box passes the header row's top or
              bottom (a header cut by the row's height);
    rowOutside: the same for the first body row's words;
    rowCells: per column, the words of the first body row that lie in it,
              joined by blanks (top down, left to right);
    overlaps: the pairs of words on the page whose boxes overlap (letters
              drawn over each other), as "word/word";
    heads:    per caption: the words printed in its column (top down, left
              to right), the number of lines they take, "letters" (the
              printed letters, blanks aside, are the caption's letters in
              order), "whole" (every word of the caption is printed as one
              word) and "oneLine" (the words of one-word captions and all
              words of a caption on one line), and "beyond": the words
              whose box passes its column's content on the left or the
              right (a line wider than its column).
"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

from listpages import read_pgm

DPI = 144
WORD = re.compile(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>')
# A pixel darker than this is ink: text, a border or a picture.
INK = 235
# A row of pixels is a horizontal border when this share of the table's
# width is ink; a line of text never covers so much.
ACROSS = 0.85
# Height of a pixel column's ink in the header row to be a vertical border.
DOWN = 0.92
# Spans between borders narrower than this (pixels) are the space between
# two cells, not a cell.
THIN = 6


def first_page_words(pdf):
    out = subprocess.run(["pdftotext", "-bbox", "-f", "1", "-l", "1", pdf, "-"], check=True, capture_output=True,
                         text=True).stdout
    return [(float(a), float(b), float(c), float(d), html.unescape(t)) for a, b, c, d, t in WORD.findall(out)]


def first_page_pixels(pdf):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-f", "1", "-l", "1", pdf, os.path.join(folder, "p")],
                       check=True)
        width, height, data = read_pgm(os.path.join(folder, os.listdir(folder)[0]))
    ink = data.translate(bytes(1 if v < INK else 0 for v in range(256)))
    return width, height, ink


def overlapping(words, slack=0.3):
    """The pairs of words whose boxes overlap by more than slack (pt) both
    across and down."""
    pairs = []
    ordered = sorted(words)
    for i, a in enumerate(ordered):
        for b in ordered[i + 1:]:
            if b[0] >= a[2] - slack:
                break
            if min(a[3], b[3]) - max(a[1], b[1]) > slack and min(a[2], b[2]) - max(a[0], b[0]) > slack:
                pairs.append(a[4] + "/" + b[4])
    return pairs


def runs(flags):
    """The [start, end) runs of true flags."""
    found, start = [], None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            found.append((start, i))
            start = None
    return found


def gaps(lines, low, high):
    """The spans between consecutive runs, wider than THIN."""
    spans, last = [], None
    for start, end in lines:
        if last is not None and start - last > THIN:
            spans.append((last, start))
        last = end
    return [s for s in spans if low <= s[0] and s[1] <= high]


def main():
    args = sys.argv[1:]
    padding = 0.0
    if args[:1] == ["--padding"]:
        padding, args = float(args[1]), args[2:]
    pdf, captions = args[0], args[1:]
    words = first_page_words(pdf)
    width, height, ink = first_page_pixels(pdf)
    scale = 72.0 / DPI
    rows = [ink[y * width:(y + 1) * width] for y in range(height)]
    inked = [r for r in rows if 1 in r]
    left = min(r.find(1) for r in inked)
    right = max(r.rfind(1) for r in inked) + 1
    # The table is the ink from the page's left; its width is where its
    # borders reach (the page number is below it).
    across = [r[left:right].count(1) >= ACROSS * (right - left) for r in rows]
    bands = gaps(runs(across), 0, height)
    result = {"columns": 0, "header": None, "spans": [], "firstRow": None, "words": 0, "marks": 0, "outside": [],
              "rowOutside": [], "rowCells": [], "overlaps": overlapping(words), "heads": []}
    if not bands:
        json.dump(result, sys.stdout)
        return
    top, bottom = bands[0]
    result["header"] = [top * scale, bottom * scale]
    if len(bands) > 1:
        result["firstRow"] = [bands[1][0] * scale, bands[1][1] * scale]
    if len(bands) > 1:
        first_top, first_bottom = bands[1][0] * scale, bands[1][1] * scale
        row = [w for w in words if first_top <= (w[1] + w[3]) / 2 <= first_bottom]
        result["rowOutside"] = [w[4] for w in row if w[1] < first_top - 0.5 or w[3] > first_bottom + 0.5]
    down = []
    for x in range(width):
        column = sum(rows[y][x] for y in range(top, bottom))
        down.append(column >= DOWN * (bottom - top))
    columns = gaps(runs(down), 0, width)
    result["columns"] = len(columns)
    result["spans"] = [[span[0] * scale, span[1] * scale] for span in columns]
    # A word belongs to the header when its middle lies in the header row.
    head = [w for w in words if top * scale <= (w[1] + w[3]) / 2 <= bottom * scale]
    result["words"] = len(head)
    result["marks"] = sum(1 for w in head if "\u2026" in w[4])
    result["outside"] = [w[4] for w in head if w[1] < top * scale - 0.5 or w[3] > bottom * scale + 0.5]
    if len(bands) > 1:
        for span in columns:
            mine = [w for w in row if span[0] * scale <= (w[0] + w[2]) / 2 <= span[1] * scale]
            mine.sort(key=lambda w: (round(w[1], 0), w[0]))
            result["rowCells"].append(" ".join(w[4] for w in mine))
    for index, caption in enumerate(captions):
        span = columns[index] if index < len(columns) else (0, 0)
        mine = [w for w in head if span[0] * scale <= (w[0] + w[2]) / 2 <= span[1] * scale]
        mine.sort(key=lambda w: (round(w[1], 0), w[0]))
        printed = [w[4] for w in mine]
        lines = len({round((w[1] + w[3]) / 2) for w in mine})
        parts = caption.split()
        # The borders are seen to a pixel, half a point at this resolution.
        low, high = span[0] * scale + padding - 0.5, span[1] * scale - padding + 0.5
        result["heads"].append({
            "caption": caption,
            "printed": printed,
            "lines": lines,
            "letters": "".join(printed) == "".join(parts),
            "whole": all(p in printed for p in parts),
            "oneLine": lines == 1 and printed == parts,
            "beyond": [w[4] for w in mine if w[0] < low or w[2] > high],
        })
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
