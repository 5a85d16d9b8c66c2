#!/usr/bin/env python3
"""Independent writer and reader of Hoardex report files (.hxr).

A report file (and a card layout kept inside a database) is a QDataStream at
stream version 12. This script writes test files of every format version
(256 to 262), damaged files and fuzz seeds from a plain description, and
reads a file back into JSON field by field, so the C++ reader and writer are
checked against code that shares nothing with them. Standard library only;
the stream primitives come from the database file's script.

    hxrfile.py fixture CASE OUT       write the test file CASE to OUT
    hxrfile.py fixtures FOLDER CASE...  write each CASE to FOLDER/CASE.hxr (":" as "_")
    hxrfile.py boundaries CASE        print the offsets at which its records begin and end
    hxrfile.py dump FILE              print the contents of FILE as JSON
    hxrfile.py seeds FOLDER           write every standard case into FOLDER
    hxrfile.py cases                  list the standard cases
"""

import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "database"))
from hxfile import NULL_STRING, Damaged, Reader, Writer, make_png  # noqa: E402

MAGIC = b"HoardexReportFile->\0"
CURRENT = 262
VERSIONS = list(range(256, 263))
MAX_SIDE = 1000000.0

# Qt's QPainterPath element types.
MOVE, LINE, CURVE, CURVE_DATA = 0, 1, 2, 3


# --------------------------------------------------------------------------
# Writing


class ReportWriter(Writer):
    def __init__(self):
        super().__init__()
        self.marks = []  # offsets where a record begins or ends

    def mark(self):
        self.marks.append(len(self.b))

    def u8(self, v):
        self.b += struct.pack(">B", v)

    def u16(self, v):
        self.b += struct.pack(">H", v)

    def flag(self, v):
        # Inverted flags: 0 is true. An int is written as the raw byte.
        self.i8(v if type(v) is int else (0 if v else 1))

    def color(self, rgba):
        if rgba is None:  # an invalid colour
            self.i8(0)
            for _ in range(5):
                self.u16(0)
            return
        r, g, b, a = rgba
        self.i8(1)  # spec Rgb
        for c in (a, r, g, b):
            self.u16(c * 0x101)
        self.u16(0)

    def sizef(self, s):
        self.f64(s[0])
        self.f64(s[1])

    def transform(self, m):
        for v in m:
            self.f64(v)

    def path(self, elements, fill_rule=0):
        if not elements:
            self.i32(0)
            return
        self.i32(len(elements))
        for t, x, y in elements:
            self.i32(t)
            self.f64(x)
            self.f64(y)
        start = max(i for i, e in enumerate(elements) if e[0] == MOVE) if any(e[0] == MOVE for e in elements) else 0
        self.i32(start)
        self.i32(fill_rule)

    def font(self, f):
        self.qstring(f["family"])
        self.f64(f["pointSize"])
        self.i32(f.get("pixelSize", -1))
        self.u8(5)  # style hint AnyStyle
        self.u8(1)  # style strategy PreferDefault
        self.u8(0)  # character set
        self.u8(f["weight"])
        bits = 0x10  # kerning
        if f.get("italic"):
            bits |= 0x01
        if f.get("underline"):
            bits |= 0x02
        self.u8(bits)
        self.u16(f.get("stretch", 0))
        self.u8(1)  # extended bits: ignore pitch
        self.i32(f.get("letterSpacing", 0))  # 1/64 pixel or percent
        self.i32(0)  # word spacing


def rect_path(w, h):
    return [(MOVE, 0.0, 0.0), (LINE, w, 0.0), (LINE, w, h), (LINE, 0.0, h), (LINE, 0.0, 0.0)]


IDENTITY = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]


def item(**kw):
    """An item record with the constructor's defaults."""
    base = {
        "type": 0, "isVariable": False, "isFreeText": False, "spareText": "", "fieldId": "",
        "transform": IDENTITY, "angle": 0.0, "boundSize": (0.0, 0.0), "shape": [], "color": (0, 0, 0, 255),
        "spareSize": (0.0, 0.0), "image": None, "spareFlag": True, "contentLocked": False, "text": "",
        "font": {"family": "Arial", "pointSize": 16.0, "weight": 50}, "alignment": 1, "penStyle": 1,
        "penWidth": 1.0, "penColor": (0, 0, 0, 255), "index": 0, "frameStyle": 0, "frameColor": (0, 0, 0, 255),
        "fitMode": 1, "blockOrdinal": 0, "iconChoice": 0, "barcodeKind": 0,
    }
    base.update(kw)
    return base


def placed(ctype, x, y, w, h, **kw):
    """A frame at (x, y) of w x h with its content, as the editor builds them."""
    frame = item(type=1, transform=[1.0, 0.0, 0.0, 0.0, 1.0, 0.0, x, y, 1.0], boundSize=(w, h),
                 shape=rect_path(w, h), contentLocked=kw.pop("locked", True))
    content = item(type=ctype, boundSize=(w, h), **kw)
    return (frame, content)


def write_item(w, it, v):
    w.mark()
    w.i32(it["type"])
    w.flag(it["isVariable"])
    w.flag(it["isFreeText"])
    w.qstring(it["spareText"])
    w.qstring(it["fieldId"])
    w.transform(it["transform"])
    w.f64(it["angle"])
    w.sizef(it["boundSize"])
    w.path(it["shape"])
    w.color(it["color"])
    w.sizef(it["spareSize"])
    w.qimage(it["image"])
    w.flag(it["spareFlag"])
    w.flag(it["contentLocked"])
    w.qstring(it["text"])
    w.font(it["font"])
    w.i64(it["alignment"])
    w.i32(it["penStyle"])
    w.f64(it["penWidth"])
    w.color(it["penColor"])
    w.i32(it["index"])
    w.i32(it["frameStyle"])
    w.color(it["frameColor"])
    w.i32(it["fitMode"])
    if v >= 258:
        w.i32(it["blockOrdinal"])
    if v >= 260:
        w.i32(it["iconChoice"])
    if v >= 261:
        w.i32(it["barcodeKind"])


def write_page(w, pg, v):
    w.mark()
    w.f64(pg["width"])
    w.f64(pg["height"])
    if v >= 258:
        w.qstring(pg["name"])
        w.i32(pg["repeatCount"])
        w.i32(pg["spareInt"])
    if v >= 259:
        w.color(pg["bgColor"])
        w.i8(pg["bgMode"])
        w.qimage(pg["bgImage"])
    frames = pg["frames"]
    w.i32(pg.get("frameCount", len(frames)))
    for frame, content in frames:
        write_item(w, frame, v)
        w.mark()
        w.i8(1 if content is not None else 0)
        if content is not None:
            write_item(w, content, v)


def write_report(doc, v):
    w = ReportWriter()
    w.u32(len(MAGIC))
    w.raw(doc.get("magic", MAGIC))
    w.i32(v)
    w.qstring(doc["name"])
    w.i32(1)
    w.qimage(doc["thumbnail"])
    w.mark()
    if v >= 257:
        w.i32(doc["gridOn"])
        w.i32(doc["snapOn"])
        if v >= 262:
            w.i32(doc["boundaries"])
        w.f64(doc["gridStepX"])
        w.f64(doc["gridStepY"])
        w.mark()
    if v >= 258:
        w.i32(doc.get("blockCount", len(doc["blocks"])))
        for block in doc["blocks"]:
            write_page(w, block, v)
        w.mark()
    w.i32(doc.get("groupCount", len(doc["groups"])))
    for group in doc["groups"]:
        w.mark()
        w.i32(len(group))
        for pg in group:
            write_page(w, pg, v)
    return w


def page(name, width, height, frames, **kw):
    base = {"width": width, "height": height, "name": name, "repeatCount": 0, "spareInt": 0,
            "bgColor": (255, 255, 255, 255), "bgMode": -1, "bgImage": None, "frames": frames}
    base.update(kw)
    return base


def standard_report():
    """The document every version fixture holds (what a version lacks is left out when written)."""
    front = page("Front", 600.0, 400.0, [
        placed(5, 10, 10, 200, 40, fieldId="country", text="stored text", alignment=132),
        placed(6, 10, 60, 120, 30, fieldId="#pagenumber", isVariable=True, text="#"),
        placed(6, 140, 60, 200, 30, fieldId="#text", isFreeText=True, text="Hello & <b>", frameStyle=1,
               frameColor=(200, 0, 0, 255), locked=False),
        placed(7, 10, 100, 100, 100, fieldId="images", index=-3, fitMode=0),
        placed(9, 120, 100, 80, 80, fieldId="icon", iconChoice=2),
        placed(10, 210, 100, 150, 80, text="4006381333931", isFreeText=True, barcodeKind=5, color=(0, 0, 128, 255)),
        placed(8, 10, 250, 300, 100, index=0, blockOrdinal=1),
        (item(type=1, boundSize=(50.0, 50.0), shape=rect_path(50.0, 50.0)), None),
    ], repeatCount=3, spareInt=7, bgColor=(240, 230, 200, 255), bgMode=0)
    back = page("Back", 600.0, 400.0, [])
    block = page("Block A", 300.0, 100.0, [
        placed(6, 0, 0, 150, 30, fieldId="#dbname", isVariable=True, text="db"),
    ])
    return {"name": "Coins card", "thumbnail": make_png(4, 3, (10, 20, 30)), "gridOn": 0, "snapOn": 1,
            "boundaries": 0, "gridStepX": 5.0, "gridStepY": 7.5, "blocks": [block], "groups": [[front, back]]}


def damaged(case):
    """The damaged files of the error table, all built on the version-262 fixture."""
    doc = standard_report()
    front = doc["groups"][0][0]
    kind = case.split(":", 1)[1]
    if kind == "magic":
        doc["magic"] = b"HoardexReportFile-X\0"
    elif kind == "groups":
        doc["groupCount"] = 0x7FFFFFFF
    elif kind == "blocks":
        doc["blockCount"] = 0x7FFFFFFF
    elif kind == "frames":
        front["frameCount"] = 0x10000000
    elif kind == "nan-width":
        front["width"] = float("nan")
    elif kind == "inf-angle":
        front["frames"][0][1]["angle"] = float("inf")
    elif kind == "nan-size":
        front["frames"][1][0]["boundSize"] = (float("nan"), 30.0)
    elif kind == "huge-size":
        front["frames"][1][1]["boundSize"] = (MAX_SIDE * 2, 30.0)
    elif kind == "huge-page":
        front["height"] = MAX_SIDE * 2
    elif kind == "zero-page":
        front["width"] = 0.0
    elif kind == "bad-path":
        front["frames"][0][0]["shape"] = [(CURVE_DATA, 0.0, 0.0)]
    elif kind == "huge-font":
        front["frames"][0][1]["font"] = {"family": "Arial", "pointSize": 1e9, "weight": 50}
    elif kind == "singular-transform":
        front["frames"][0][0]["transform"] = [0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 10.0, 10.0, 1.0]
    elif kind == "denormal-transform":
        front["frames"][0][0]["transform"] = [5e-324, 0.0, 0.0, 0.0, 5e-324, 0.0, 10.0, 10.0, 1.0]
    elif kind == "projective-transform":
        front["frames"][0][1]["transform"] = [1.0, 0.0, 0.5, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
    elif kind == "flat-transform":
        front["frames"][0][0]["transform"] = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 10.0, 10.0, 0.0]
    # sizes a page cannot show, each as a file the fuzzer found had it
    elif kind == "negative-pixel-font":
        front["frames"][1][1]["font"] = {"family": "Arial", "pointSize": 16.0, "pixelSize": -1509949441,
                                         "weight": 50}
    elif kind == "tiny-font":
        front["frames"][0][1]["font"] = {"family": "Arial", "pointSize": 8.9e-308, "weight": 50}
    elif kind == "wide-font":
        front["frames"][0][1]["font"] = {"family": "Arial", "pointSize": 16.0, "weight": 50, "stretch": 65535}
    elif kind == "spaced-font":
        front["frames"][1][1]["font"] = {"family": "Arial", "pointSize": 16.0, "weight": 50,
                                         "letterSpacing": 0x7FFFFFFF}
    elif kind == "stretched-transform":
        front["frames"][0][1]["transform"] = [-65536.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
    elif kind == "magnified-transform":
        front["frames"][0][0]["transform"] = [1000.0, 0.0, 0.0, 0.0, 1000.0, 0.0, 10.0, 10.0, 1.0]
    elif kind == "far-transform":
        front["frames"][0][0]["transform"] = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1e300, 10.0, 1.0]
    elif kind == "far-outline":
        front["frames"][0][0]["shape"] = rect_path(1e30, 40.0)
    elif kind == "denormal-page":
        front["width"] = 2.130317216e-314
    elif kind == "negative-grid":
        doc["gridStepX"] = -10.0
    elif kind == "huge-grid":
        doc["gridStepY"] = MAX_SIDE * 2
    else:
        raise SystemExit("unknown damage " + case)
    return write_report(doc, CURRENT)


DAMAGES = ["magic", "groups", "blocks", "frames", "nan-width", "inf-angle", "nan-size", "huge-size", "huge-page",
           "zero-page", "bad-path", "huge-font", "singular-transform", "denormal-transform", "projective-transform",
           "flat-transform", "negative-grid", "huge-grid", "negative-pixel-font", "tiny-font", "wide-font",
           "spaced-font", "stretched-transform", "magnified-transform", "far-transform", "far-outline",
           "denormal-page"]
# Files the fuzzer found, kept whole (found/<name>.hxr), as cases "found:<name>".
FOUND = os.path.join(os.path.dirname(os.path.abspath(__file__)), "found")
FOUND_CASES = ["found:" + n[:-4] for n in sorted(os.listdir(FOUND)) if n.endswith(".hxr")]
STANDARD_CASES = (["v%d" % v for v in VERSIONS] + ["v263", "empty-groups", "alignment-high"] +
                  ["flagbyte:%d" % b for b in (0, 1, 2)] +
                  ["damaged:" + d for d in DAMAGES] + FOUND_CASES)


def writer_for(case):
    if case.startswith("found:"):
        with open(os.path.join(FOUND, case[6:] + ".hxr"), "rb") as fh:
            return fh.read()
    if case.startswith("damaged:"):
        return damaged(case)
    if case == "v263":
        return write_report(standard_report(), 263)
    if case.startswith("flagbyte:"):
        # The first frame's contentLocked and its content's isVariable as that byte.
        doc = standard_report()
        frame, content = doc["groups"][0][0]["frames"][0]
        frame["contentLocked"] = int(case.split(":")[1])
        content["isVariable"] = int(case.split(":")[1])
        return write_report(doc, CURRENT)
    if case == "alignment-high":
        # Only the low 32 bits of the stored alignment count.
        doc = standard_report()
        doc["groups"][0][0]["frames"][0][1]["alignment"] = -(1 << 32) | 132
        return write_report(doc, CURRENT)
    if case.startswith("grid:"):
        # Grid steps x,y as written, for steps too small to divide by.
        doc = standard_report()
        x, y = case.split(":", 1)[1].split(",")
        doc["gridStepX"] = float(x)
        doc["gridStepY"] = float(y)
        return write_report(doc, CURRENT)
    if case == "empty-groups":
        doc = standard_report()
        doc["groups"] = [[], []]
        return write_report(doc, CURRENT)
    if case.startswith("v"):
        v = int(case[1:])
        if v in VERSIONS:
            return write_report(standard_report(), v)
    raise SystemExit("unknown case " + case)


def fixture(case):
    w = writer_for(case)
    return w if isinstance(w, bytes) else bytes(w.b)


# --------------------------------------------------------------------------
# Reading


class ReportReader(Reader):
    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack(">H", self.take(2))[0]

    def flag(self):
        return self.i8() == 0

    def finite(self):
        v = self.f64()
        if not math.isfinite(v):
            raise Damaged("number that is not finite at %d" % (self.p - 8))
        return v

    def color(self):
        spec = self.i8()
        a, r, g, b, _ = (self.u16() for _ in range(5))
        if spec == 0:
            return None
        if spec != 1:
            return {"spec": spec, "values": [a, r, g, b]}
        return [r >> 8, g >> 8, b >> 8, a >> 8]

    def sizef(self):
        return [self.finite(), self.finite()]

    def transform(self):
        return [self.finite() for _ in range(9)]

    def path(self):
        n = self.count(20)
        if n == 0:
            return []
        out = [[self.i32(), self.finite(), self.finite()] for _ in range(n)]
        self.i32()
        self.i32()
        return out

    def font(self):
        family = self.qstring()
        point = self.f64()
        pixel = self.i32()
        self.u8()
        self.u8()
        self.u8()
        weight = self.u8()
        bits = self.u8()
        self.take(2 + 1 + 4 + 4)
        return {"family": family, "pointSize": point, "pixelSize": pixel, "weight": weight,
                "italic": bool(bits & 1), "underline": bool(bits & 2)}


def read_item(r, v):
    it = {}
    it["type"] = r.i32()
    it["isVariable"] = r.flag()
    it["isFreeText"] = r.flag()
    it["spareText"] = r.qstring()
    it["fieldId"] = r.qstring()
    it["transform"] = r.transform()
    it["angle"] = r.finite()
    it["boundSize"] = r.sizef()
    it["shape"] = r.path()
    it["color"] = r.color()
    it["spareSize"] = r.sizef()
    it["image"] = r.qimage()
    it["spareFlag"] = r.flag()
    it["contentLocked"] = r.flag()
    it["text"] = r.qstring()
    it["font"] = r.font()
    it["alignment"] = r.i64()
    it["penStyle"] = r.i32()
    it["penWidth"] = r.finite()
    it["penColor"] = r.color()
    it["index"] = r.i32()
    it["frameStyle"] = r.i32()
    it["frameColor"] = r.color()
    it["fitMode"] = r.i32()
    if v >= 258:
        it["blockOrdinal"] = r.i32()
    if v >= 260:
        it["iconChoice"] = r.i32()
    if v >= 261:
        it["barcodeKind"] = r.i32()
    return it


def read_page(r, v):
    pg = {"width": r.finite(), "height": r.finite()}
    if not (1 <= pg["width"] <= MAX_SIDE and 1 <= pg["height"] <= MAX_SIDE):
        raise Damaged("page size %r" % ([pg["width"], pg["height"]],))
    if v >= 258:
        pg["name"] = r.qstring()
        pg["repeatCount"] = r.i32()
        pg["spareInt"] = r.i32()
    if v >= 259:
        pg["bgColor"] = r.color()
        pg["bgMode"] = r.i8()
        pg["bgImage"] = r.qimage()
    frames = []
    for _ in range(r.count(238)):
        frame = read_item(r, v)
        content = read_item(r, v) if r.i8() == 1 else None
        frames.append({"frame": frame, "content": content})
    pg["frames"] = frames
    return pg


def read_report(data):
    r = ReportReader(data)
    if r.u32() != len(MAGIC) or r.take(len(MAGIC)) != MAGIC:
        raise Damaged("wrong magic")
    v = r.i32()
    if v > CURRENT:
        raise Damaged("newer version %d" % v)
    out = {"version": v, "name": r.qstring()}
    r.i32()
    out["thumbnail"] = r.qimage()
    if v >= 257:
        out["gridOn"] = r.i32()
        out["snapOn"] = r.i32()
        if v >= 262:
            out["boundaries"] = r.i32()
        out["gridStepX"] = r.finite()
        out["gridStepY"] = r.finite()
    out["blocks"] = [read_page(r, v) for _ in range(r.count(20))] if v >= 258 else []
    groups = []
    for _ in range(r.count(4)):
        groups.append([read_page(r, v) for _ in range(r.count(20))])
    out["groups"] = groups
    if not r.at_end():
        raise Damaged("%d bytes after the last group" % (len(data) - r.p))
    return out


def main(argv):
    if len(argv) == 4 and argv[1] == "fixture":
        with open(argv[3], "wb") as fh:
            fh.write(fixture(argv[2]))
        return 0
    if len(argv) >= 3 and argv[1] == "fixtures":
        for case in argv[3:]:
            with open(os.path.join(argv[2], case.replace(":", "_") + ".hxr"), "wb") as fh:
                fh.write(fixture(case))
        return 0
    if len(argv) == 3 and argv[1] == "boundaries":
        w = writer_for(argv[2])
        print(json.dumps(sorted(set([0] + w.marks))))
        return 0
    if len(argv) == 3 and argv[1] == "dump":
        with open(argv[2], "rb") as fh:
            data = fh.read()
        try:
            print(json.dumps(read_report(data), ensure_ascii=False))
        except Damaged as e:
            print(json.dumps({"error": str(e)}))
            return 2
        return 0
    if len(argv) == 3 and argv[1] == "seeds":
        os.makedirs(argv[2], exist_ok=True)
        for case in STANDARD_CASES:
            with open(os.path.join(argv[2], case.replace(":", "_") + ".hxr"), "wb") as fh:
                fh.write(fixture(case))
        return 0
    if len(argv) == 2 and argv[1] == "cases":
        print("\n".join(STANDARD_CASES))
        return 0
    sys.stderr.write(__doc__)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
