#!/usr/bin/env python3
"""Reads what each page of a PDF paints, written apart from the program: the
page's content streams inflated and their operators counted, the filled
rectangles sorted by the fill colour they are filled in, and what the file
holds once for all pages.

    pdfpaint.py PDF

prints one JSON object:
    pages:   one per page, in the order of the page tree:
             ops:         per operator, how many times the page uses it;
             rects:       per fill colour ("r g b", as written), the
                          rectangles ("re") filled in it;
             fillColours: per fill colour, how many times it is set;
    images:  the image objects of the file; fonts: its fonts with an
             embedded font file;
    imageDigests: per image object, a digest of its decoded bytes (the same
             picture stored twice gives the same digest twice).

Only what a simple writer uses is understood: direct or indirect /Length,
/FlateDecode or no filter, /Contents as one reference or an array of them.
"""
import hashlib
import json
import re
import sys
import zlib

OBJ = re.compile(rb"(\d+)\s+0\s+obj\b")
REF = rb"(\d+)\s+0\s+R"


def objects(data):
    found = {}
    for match in OBJ.finditer(data):
        end = data.find(b"endobj", match.end())
        if end > 0:
            found[int(match.group(1))] = data[match.end():end]
    return found


def dictionary(body):
    return body.split(b"stream", 1)[0]


def stream(body, objs):
    head = dictionary(body)
    start = body.find(b"stream", len(head))
    if start < 0:
        return None
    start += len(b"stream")
    if body[start:start + 2] == b"\r\n":
        start += 2
    elif body[start:start + 1] in (b"\n", b"\r"):
        start += 1
    length = re.search(rb"/Length\s+" + REF, head)
    if length:
        size = int(objs[int(length.group(1))].split()[0])
    else:
        size = int(re.search(rb"/Length\s+(\d+)", head).group(1))
    raw = body[start:start + size]
    if b"/FlateDecode" in head:
        return zlib.decompress(raw)
    return raw


def page_refs(objs, ref):
    body = dictionary(objs[ref])
    if re.search(rb"/Type\s*/Pages\b", body):
        kids = re.search(rb"/Kids\s*\[([^\]]*)\]", body).group(1)
        pages = []
        for kid in re.findall(REF, kids):
            pages.extend(page_refs(objs, int(kid)))
        return pages
    return [ref]


TOKEN = re.compile(rb"\((?:\\.|[^\\)])*\)|<[0-9A-Fa-f\s]*>|\[|\]|/[^\s/\[\]()<>]*|[-+0-9.]+|[A-Za-z'\"*]+")


def paint(content):
    ops, rects, fills = {}, {}, {}
    operands = []
    current = "0 0 0"
    for token in TOKEN.findall(content):
        first = token[:1]
        if first.isalpha() or first in (b"'", b'"'):
            op = token.decode()
            ops[op] = ops.get(op, 0) + 1
            if op in ("scn", "sc", "rg") and len(operands) >= 3:
                fill = " ".join(operands[-3:])
                fills[fill] = fills.get(fill, 0) + 1
                current = fill
            elif op == "g" and operands:
                current = operands[-1]
            if op == "re":
                rects.setdefault(current, []).append([float(v) for v in operands[-4:]])
            operands = []
        elif token not in (b"[", b"]"):
            operands.append(token.decode("latin-1"))
    return {"ops": ops, "rects": rects, "fillColours": fills}


def main():
    data = open(sys.argv[1], "rb").read()
    objs = objects(data)
    root = int(re.search(rb"/Root\s+" + REF, data).group(1))
    pages_ref = int(re.search(rb"/Pages\s+" + REF, dictionary(objs[root])).group(1))
    result = {"pages": [], "images": 0, "fonts": 0, "imageDigests": []}
    for ref in page_refs(objs, pages_ref):
        head = dictionary(objs[ref])
        contents = re.search(rb"/Contents\s*(\[[^\]]*\]|" + REF + rb")", head).group(1)
        content = b"\n".join(stream(objs[int(n)], objs) for n in re.findall(REF, contents))
        result["pages"].append(paint(content))
    for body in objs.values():
        head = dictionary(body)
        if re.search(rb"/Subtype\s*/Image\b", head):
            result["images"] += 1
            result["imageDigests"].append(hashlib.sha1(stream(body, objs) or b"").hexdigest())
        if re.search(rb"/FontFile[23]?\b", head):
            result["fonts"] += 1
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
