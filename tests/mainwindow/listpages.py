#!/usr/bin/env python3
"""Reads a list report PDF with poppler's tools, written apart from the
program: which table rows each page prints, where, and with how many
pictures, and where the ink of each page's table lies.

A row is known by its words: each cell of row N holds words that begin with
its tag, "R" and three digits (the name "R007", a note "R007n1 R007n2 ...").

    listpages.py PDF [--edges] [--bands TAG]

prints one JSON object:
    pages: one per page: width and height (pt), the row tags in the order
           their first words come down the page, the number of pictures, the
           page number printed at its foot and that number's top (pt);
    rows:  per tag: the pages it is printed on and, per page, the top and
           bottom of its words (pt);
    edges (with --edges): per page, the leftmost, rightmost, top and bottom
           dark pixel of the page above its number (pt, 144 dots per inch);
    bands (with --bands TAG): per page that prints the row, the heights in
           pixels (144 dots per inch) of the runs of rows with ink, top
           down, between the left and right ends of that row's words and
           above the page's number: a line of text makes one run, a border
           a thin one; a line cut in two makes a short run on each page.
    words (with --bands TAG): per word of that row, how many times it is
           printed.
"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

TAG = re.compile(r"^(R\d{3})")
PAGE = re.compile(r'<page width="([0-9.]+)" height="([0-9.]+)">')
WORD = re.compile(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>')


def words_by_page(pdf):
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True, capture_output=True, text=True).stdout
    pages = []
    for chunk in out.split("<page ")[1:]:
        size = PAGE.match("<page " + chunk)
        words = [(float(a), float(b), float(c), float(d), html.unescape(t)) for a, b, c, d, t in WORD.findall(chunk)]
        pages.append({"width": float(size.group(1)), "height": float(size.group(2)), "words": words})
    return pages


def images_by_page(pdf, count):
    out = subprocess.run(["pdfimages", "-list", pdf], check=True, capture_output=True, text=True).stdout
    images = [0] * count
    for line in out.splitlines()[2:]:
        cells = line.split()
        if cells and cells[0].isdigit() and cells[2] == "image":
            images[int(cells[0]) - 1] += 1
    return images


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    assert fields[0] == b"P5", fields[0]
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:]


def ink_box(path, above_pt, dpi):
    width, height, pixels = read_pgm(path)
    scale = 72.0 / dpi
    last = min(height, int(above_pt / scale))
    dark = pixels.translate(bytes(1 if v < 230 else 0 for v in range(256)))
    left, right, top, bottom = width, -1, height, -1
    for y in range(last):
        row = dark[y * width:(y + 1) * width]
        first = row.find(1)
        if first >= 0:
            left = min(left, first)
            right = max(right, row.rfind(1) + 1)
            top = min(top, y)
            bottom = max(bottom, y + 1)
    if right < 0:
        return None
    return {"left": left * scale, "right": right * scale, "top": top * scale, "bottom": bottom * scale}


def ink_bands(path, box, above_pt, dpi):
    width, height, pixels = read_pgm(path)
    scale = 72.0 / dpi
    left, right = int(box[0] / scale) + 1, int(box[1] / scale) - 1
    last = min(height, int(above_pt / scale))
    bands, run = [], 0
    for y in range(last):
        row = pixels[y * width + left:y * width + right]
        if any(v < 160 for v in row):
            run += 1
        elif run:
            bands.append(run)
            run = 0
    if run:
        bands.append(run)
    return bands


def main():
    pdf = sys.argv[1]
    pages = words_by_page(pdf)
    images = images_by_page(pdf, len(pages))
    result = {"pages": [], "rows": {}}
    for index, page in enumerate(pages):
        tags = []
        number, number_top = "", page["height"]
        for x0, y0, x1, y1, text in sorted(page["words"], key=lambda w: (w[1], w[0])):
            match = TAG.match(text)
            if match:
                tag = match.group(1)
                if tag not in tags:
                    tags.append(tag)
                row = result["rows"].setdefault(tag, {"pages": [], "extent": {}})
                if index + 1 not in row["pages"]:
                    row["pages"].append(index + 1)
                extent = row["extent"].setdefault(str(index + 1), [y0, y1])
                extent[0] = min(extent[0], y0)
                extent[1] = max(extent[1], y1)
            elif text.isdigit() and y0 > page["height"] * 0.8:
                number, number_top = text, y0
        result["pages"].append({"width": page["width"], "height": page["height"], "rows": tags,
                                "images": images[index], "number": number, "numberTop": number_top})
    if "--edges" in sys.argv:
        dpi = 144
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", pdf, os.path.join(folder, "p")], check=True)
            names = sorted(os.listdir(folder), key=lambda n: int(re.search(r"(\d+)\.pgm$", n).group(1)))
            result["edges"] = [ink_box(os.path.join(folder, name), result["pages"][i]["numberTop"] - 1, dpi)
                               for i, name in enumerate(names)]
    if "--bands" in sys.argv:
        tag = sys.argv[sys.argv.index("--bands") + 1]
        dpi = 144
        result["bands"], result["words"] = {}, {}
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", pdf, os.path.join(folder, "p")], check=True)
            names = sorted(os.listdir(folder), key=lambda n: int(re.search(r"(\d+)\.pgm$", n).group(1)))
            for i, page in enumerate(pages):
                words = [w for w in page["words"] if w[4].startswith(tag)]
                for w in words:
                    result["words"][w[4]] = result["words"].get(w[4], 0) + 1
                if words:
                    box = (min(w[0] for w in words), max(w[2] for w in words))
                    result["bands"][str(i + 1)] = ink_bands(os.path.join(folder, names[i]), box,
                                                            result["pages"][i]["numberTop"] - 1, dpi)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
