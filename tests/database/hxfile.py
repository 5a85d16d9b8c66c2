#!/usr/bin/env python3
"""Independent writer and reader of Hoardex database files (.hx).

The file is a QDataStream at stream version 12 (big-endian). This script
writes test files of any format version from a plain description, and reads
a file of any version back into JSON, so the C++ reader and writer are
checked against code that shares nothing with them. Standard library only.

    hxfile.py fixture CASE OUT     write the test file CASE to OUT
    hxfile.py fixtures FOLDER CASE...   write each CASE to FOLDER/CASE.hx (":" as "_")
    hxfile.py dump FILE            print the contents of FILE as JSON
    hxfile.py dumps FILE...        print {FILE: contents} for several files
    hxfile.py seeds FOLDER         write every standard case into FOLDER
    hxfile.py cases                list the standard cases
"""

import copy
import datetime
import json
import math
import struct
import sys
import zlib

NULL_STRING = 0xFFFFFFFF
JD_EPOCH = 2440588  # Julian day of 1970-01-01

MAGICS = {
    "general": b"HoardexFile->\0",
    "books": b"BooksHoardexFile->\0",
    "stamps": b"StampsHoardexFile->\0",
}


# --------------------------------------------------------------------------
# Writing


class Writer:
    def __init__(self):
        self.b = bytearray()

    def raw(self, data):
        self.b += data

    def i8(self, v):
        self.b += struct.pack(">b", v)

    def boolean(self, v):
        self.b += struct.pack(">B", 1 if v else 0)

    def i32(self, v):
        self.b += struct.pack(">i", v)

    def u32(self, v):
        self.b += struct.pack(">I", v)

    def i64(self, v):
        self.b += struct.pack(">q", v)

    def f64(self, v):
        self.b += struct.pack(">d", v)

    def qstring(self, s):
        if s is None:
            self.u32(NULL_STRING)
            return
        data = s.encode("utf-16-be")
        self.u32(len(data))
        self.b += data

    def qstringlist(self, items):
        self.u32(len(items))
        for s in items:
            self.qstring(s)

    def qbytearray(self, data):
        if data is None:
            self.u32(NULL_STRING)
            return
        self.u32(len(data))
        self.b += data

    def qbytearraylist(self, items):
        self.u32(len(items))
        for d in items:
            self.qbytearray(d)

    def qmap(self, mapping):
        # QMap writes its pairs from the last key to the first.
        self.u32(len(mapping))
        for key in sorted(mapping, key=lambda k: k.encode("utf-16-be"), reverse=True):
            self.qstring(key)
            self.qstring(mapping[key])

    def qsize(self, size):
        self.i32(size[0])
        self.i32(size[1])

    def qimage(self, png):
        # A null image is the marker 0; any other is 1 and the PNG file.
        if png is None:
            self.i32(0)
        else:
            self.i32(1)
            self.b += png

    def qicon(self, icon):
        # Only null icons and plain pixmap icons are written here.
        if icon is None:
            self.qstring(None)
            return
        self.qstring("QPixmapIconEngine")
        self.i32(len(icon))
        for png in icon:
            self.qimage(png)
            self.qstring("")
            self.qsize((-1, -1))
            self.u32(0)  # mode Normal
            self.u32(1)  # state Off

    def qdatetime_utc(self, ms):
        # Stream versions 7 to 12: Julian day, msecs since midnight, spec 2 (UTC).
        if ms is None:
            self.u32(0)
            self.u32(NULL_STRING)
            self.i8(2)
            return
        days, msecs = divmod(ms, 86400000)
        self.u32(days + JD_EPOCH)
        self.u32(msecs)
        self.i8(2)


def make_png(width, height, rgb):
    """A small truecolour PNG filled with one colour."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    row = b"\x00" + bytes(rgb) * width
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(row * height))
            + chunk(b"IEND", b""))


def claiming_png(width, height, interlace):
    """A one-pixel truecolour PNG whose header says it is width x height."""
    png = bytearray(make_png(1, 1, (0, 0, 0)))
    png[16:24] = struct.pack(">II", width, height)
    png[28] = interlace
    png[29:33] = struct.pack(">I", zlib.crc32(bytes(png[12:29])) & 0xFFFFFFFF)
    return bytes(png)


def write_definition(w, f, v):
    w.i32(f["type"])
    w.qstring(f["caption"])
    w.qstring(f["fieldId"])
    w.qstring(f["spareText1"])
    w.qstringlist(f["values"])
    for n in f["ints"]:
        w.i32(n)
    if v >= 514:
        w.i32(f["prevParam"])
        w.i32(f["prevSection"])
    if v >= 516:
        w.i32(f["prevStyle"])
    if v >= 518:
        w.i32(f["flags"])
        w.qstring(f["spareText2"])
    if v >= 534:
        w.qmap(f["properties"])
    if v >= 535:
        w.i8(f["colAlign"])


def write_images(w, entries, v):
    w.i32(len(entries))
    for image_id, name in entries:
        w.i32(image_id)
        if v >= 534:
            w.qstring(name)


def write_value(w, t, value, v):
    if t == 0:
        w.f64(value)
    elif t in (1, 2, 10, 12, 16):
        w.i32(value)
    elif t in (3, 4, 7, 8):
        w.qstring(value)
    elif t == 5:
        pass
    elif t == 6:
        write_images(w, value, v)
    elif t == 9:
        w.i32(len(value))
        for n in value:
            w.i32(n)
    elif t == 11:
        w.i32(value[0])
        w.i64(value[1])
    elif t == 13:
        w.i32(len(value))
        for s in value:
            w.qstring(s)
    elif t == 14:
        w.f64(value["value"])
        w.qstring(value["textValue"])
        w.qstring(value["formula"])
        w.i32(value["spareInt"])
        w.qstring(value["spareText"])
    elif t == 15:
        w.f64(value[0])
        w.f64(value[1])
    else:
        raise ValueError("no serial form for type %d" % t)


def write_record(w, rec, fields, v):
    if v >= 531:
        w.qdatetime_utc(rec["time"])
        w.i64(rec["staticID"])
    for f, value in zip(fields, rec["values"]):
        write_value(w, f["type"], value, v)


def write_condition(w, c):
    w.i32(c["flop"])
    w.i32(c["op"])
    w.i32(c["fieldIndex"])
    w.i32(0 if c["caseSensitive"] else 1)
    w.qstring(c["value"])
    w.i32(len(c["group"]))
    for sub in c["group"]:
        write_condition(w, sub)


def write_file(db, v, magic="general", end_after_records=False):
    w = Writer()
    m = MAGICS[magic]
    w.u32(len(m))
    w.raw(m)
    w.i32(v)
    w.qstring(db["docName"])
    w.qstring(db["cfuid"])
    w.i32(db["accessMode"])
    w.qstring(db["password"])
    w.i32(db["docType"])
    w.i32(len(db["records"]))
    w.qimage(db["icon"])
    fields = db["fields"]
    w.i32(len(fields))
    if v >= 520:
        w.qstringlist(db["statDiagrams"])
    if v >= 521:
        w.qstringlist(db["viewSettings"])
    if v >= 528:
        w.qbytearraylist(db["cardSettings"])
    if v >= 529:
        w.qmap(db["docProperties"])
    if v >= 530:
        w.qstringlist(db["laySet"])
        w.i32(db["curLaySet"])
    if v >= 531:
        w.i8(db["thumbCount"])
    if v >= 533:
        w.qstring(db["statVersion"])
    if v >= 535:
        w.qsize(db["maxImageSize"])
        w.boolean(db["hideEmptyFields"])
    for f in fields:
        write_definition(w, f, v)
    w.i32(len(db["forms"]))
    for name, icon in db["forms"]:
        w.qstring(name)
        w.qicon(icon)
    w.i32(db.get("recordCount", len(db["records"])))
    w.i32(len(fields) if db["records"] else 0)
    write_record(w, db["defaultRecord"], fields, v)
    for rec in db["records"]:
        write_record(w, rec, fields, v)
    if end_after_records:
        return bytes(w.b)
    if db["docType"] == 100:
        w.i32(len(db["persons"]))
        for p in db["persons"]:
            for key in ("firstName", "lastName", "pseudonym", "links", "bio", "additionalInfo"):
                w.qstring(p[key])
            w.i32(p["born"])
            w.i32(p["died"])
            w.i32(p["gender"])
            w.qstring(p["spareText1"])
            w.qstring(p["spareText2"])
            if v >= 532:
                w.qstring(p["country"])
            write_images(w, p["photos"], v)
    if v >= 512:
        w.i32(len(db["filters"]))
        for flt in db["filters"]:
            w.qstring(flt["name"])
            w.i32(len(flt["elements"]))
            for c in flt["elements"]:
                write_condition(w, c)
    if v >= 513:
        w.i32(db["viewScale"])
        w.qstring(db["curTempl"])
    if v >= 515:
        w.i32(db["numFormat"])
        w.i32(db["curPosition"])
        w.qstring(db["curSymbol"])
    if v >= 519:
        w.qstring(db["dateFormat"])
    if v >= 516:
        w.i32(db["sortState"])
        w.i32(db["catFieldIndex"])
    return bytes(w.b)


# --------------------------------------------------------------------------
# The standard test database

# (type, caption, fieldId): one field of every type, and the ids the old
# preview tables name.
FIELD_LIST = [
    (3, "Title", "title"),
    (0, "Price", "price"),
    (0, "Value", "value"),
    (0, "Cost", "Price"),
    (1, "Quantity", "quantity"),
    (2, "Date", "date"),
    (4, "Notes", "notes"),
    (6, "Images", "images"),
    (7, "Category", "categ"),
    (8, "Condition", "condition"),
    (9, "Tags", "tags"),
    (10, "Rating", "rating"),
    (11, "Icon", "icon"),
    (12, "Twelve", "t12"),
    (13, "Authors", "authors"),
    (14, "Calc", "calc"),
    (15, "Place", "place"),
    (16, "Time", "time"),
    (5, "Line", "line"),
    (3, "Country", "country"),
]


def standard_fields():
    fields = []
    for k, (t, caption, fid) in enumerate(FIELD_LIST):
        values = []
        if t in (7, 8, 9):
            values = ["Red", "Green", "Blue"]
        if t == 14:
            values = ["1+2"]
        fields.append({
            "type": t, "caption": caption, "fieldId": fid, "spareText1": "s1-" + fid, "values": values,
            # listPos, spareInt1, page, captionPos, editPos, spareInt2, spareInt3,
            # captionSize, editSize, spareInt4, spareInt5, colWidth, inList
            "ints": [k + 1, k % 6 + 1, 1, k * 256 + 1, k * 256 + 12, 7, 8, 0x0310, 0x0320, 9, 10, 60 + k, k % 2],
            "prevParam": 40 + k, "prevSection": k % 6, "prevStyle": 0x00200000 * (k % 3),
            "flags": 1 if fid in ("price", "value") else 0, "spareText2": "s2-" + fid,
            "properties": {"SUBVERSION": "1", "PREVIEW_QUALITY": "3", "TITLE_FIELD_NAME": "2",
                           "Title/Color": "#112233"},
            "colAlign": -(k % 3),
        })
    return fields


def value_for(t, r):
    """The value of a field of type t in record r (r = -1: default record)."""
    if t == 0:
        return 1.5 + r * 10.25
    if t == 1:
        return 3 + r
    if t == 2:
        return 2021 * 65536 + 3 * 256 + (r + 2)
    if t in (3, 4):
        return ["", "Péñny Black", "Inverted Jenny \u00e9t\u00e9", "Z"][r + 1]
    if t == 6:
        return [[7, "front"], [12, "back.side"]] if r >= 0 else []
    if t in (7, 8):
        return ["", "Red", "Green", "Blue"][r + 1]
    if t == 9:
        return [0, 2] if r == 0 else ([1] if r > 0 else [])
    if t == 10:
        return (r + 1) % 6
    if t == 11:
        return [r + 1, 0x1122334455667788 + r]
    if t == 12:
        return -1 + r
    if t == 13:
        return ["Smith, John", "Ann Lee"][: max(0, r + 1)]
    if t == 14:
        return {"value": 0.0, "textValue": "tv%d" % r, "formula": "", "spareInt": r, "spareText": "st%d" % r}
    if t == 15:
        return [48.8566 + r, 2.3522 - r]
    if t == 16:
        return 13 * 65536 + 45 * 256 + r + 1
    return None


def standard_db(doc_type=1):
    fields = standard_fields()
    types = [f["type"] for f in fields]

    def record(r, ms, sid):
        return {"time": ms, "staticID": sid, "values": [value_for(t, r) for t in types]}

    base_ms = 1609459200000  # 2021-01-01T00:00:00Z
    db = {
        "docName": "Fixture collection", "cfuid": "fx-0001", "accessMode": 0, "password": "",
        "docType": doc_type, "icon": None, "fields": fields,
        "statDiagrams": ["pie[,]1", "bar[,]2"], "viewSettings": ["grid", "100[,]120[,]80"],
        "cardSettings": [b"card-1\x00\x01", b""],
        "docProperties": {"StyleID": "3", "Geometry": "AAAA", "Ignore diaeresis": "", "searchedString": ""},
        "laySet": [], "curLaySet": 0, "thumbCount": 2, "statVersion": "1.5",
        "maxImageSize": [1024, 1024], "hideEmptyFields": True,
        "forms": [["Main", None], ["Extra", None]],
        "defaultRecord": record(-1, base_ms, 0),
        "records": [record(0, base_ms + 1000, 1001), record(1, base_ms + 86400123, -5),
                    record(2, base_ms + 3 * 86400000, 0x7FFFFFFFFFFF)],
        "persons": [],
        "filters": [
            {"name": "Red things", "elements": [
                {"flop": 1, "op": 3, "fieldIndex": 8, "caseSensitive": False, "value": "Red", "group": []},
                {"flop": 3, "op": 5, "fieldIndex": 1, "caseSensitive": True, "value": "2", "group": [
                    {"flop": 0, "op": 1, "fieldIndex": 0, "caseSensitive": True, "value": "Z", "group": []},
                    {"flop": 2, "op": 9, "fieldIndex": 0, "caseSensitive": False, "value": "P", "group": []},
                ]},
            ]},
            {"name": "Empty", "elements": []},
        ],
        "viewScale": 44, "curTempl": "stamps-template", "numFormat": 1, "curPosition": 2, "curSymbol": "EUR",
        "dateFormat": "dd/MM/yyyy", "sortState": 0x10003, "catFieldIndex": 1,
    }
    if doc_type == 100:
        db["persons"] = [
            {"firstName": "John", "lastName": "Smith", "pseudonym": "JS", "links": "http://example.invalid",
             "bio": "Bio", "additionalInfo": "Info", "born": 1950 * 65536 + 5 * 256 + 1, "died": 0, "gender": 1,
             "spareText1": "p1", "spareText2": "p2", "country": "UK", "photos": [[3, "portrait"]]},
            {"firstName": "", "lastName": "Homer", "pseudonym": "", "links": "", "bio": "", "additionalInfo": "",
             "born": 0, "died": 0, "gender": -1, "spareText1": "", "spareText2": "", "country": "",
             "photos": []},
        ]
    return db


def old_layout_texts():
    return ["Default&0|0|title|100#2|0|price|40&default", "Second&4|ff0000|0|1|Arial,14,-1,5,50,0,0,0,0,0"
            "|Arial,14,-1,5,50,0,0,0,0,0|visible|hidden|above|00ff00|left"]


def fixture(case):
    """Returns the bytes of a standard test case."""
    name, _, arg = case.partition(":")
    if name == "v0":
        return write_file(standard_db(1), 0)
    if name == "v511books":
        return write_file(standard_db(100), 511, "books")
    if name == "v513stamps":  # arg: the magic
        return write_file(standard_db(23), 513, arg or "general")
    if name == "v517":
        return write_file(standard_db(1), 517)
    if name == "v530":
        db = standard_db(1)
        db["laySet"] = old_layout_texts()
        db["curLaySet"] = 1
        return write_file(db, 530)
    if name == "v533":
        return write_file(standard_db(1), 533)
    if name == "v534":
        return write_file(standard_db(1), 534)
    if name == "v535":
        db = standard_db(100)
        db["icon"] = make_png(5, 3, (200, 10, 30))
        db["laySet"] = old_layout_texts()
        return write_file(db, 535)
    if name == "v536":
        return write_file(standard_db(1), 536)
    if name == "colwidth":
        db = standard_db(1)
        db["fields"][0]["ints"][11] = 0
        db["fields"][1]["ints"][11] = -5
        return write_file(db, 535)
    if name == "maxsize":  # arg: width[,subversion]; no subversion: the property is absent
        width, _, sub = arg.partition(",")
        db = standard_db(1)
        db["maxImageSize"] = [int(width), int(width)]
        for f in db["fields"]:
            if sub:
                f["properties"]["SUBVERSION"] = sub
            else:
                del f["properties"]["SUBVERSION"]
        return write_file(db, 535)
    if name == "quality":  # arg: the text of PREVIEW_QUALITY, or empty for none
        db = standard_db(1)
        for f in db["fields"]:
            if arg:
                f["properties"]["PREVIEW_QUALITY"] = arg
            else:
                del f["properties"]["PREVIEW_QUALITY"]
        return write_file(db, 535)
    if name == "endafterrecords":
        return write_file(standard_db(1), 535, end_after_records=True)
    if name == "badmagic":
        # The general magic without its zero byte, then a normal file.
        data = write_file(standard_db(1), 535)
        return struct.pack(">I", 13) + b"HoardexFile->!" + data[18:]
    if name == "folded":
        db = standard_db(1)
        db["docProperties"]["Ignore diaeresis"] = "1"
        db["docProperties"]["searchedString"] = "x"
        db["filters"][0]["elements"][0]["value"] = "Péñny"
        return write_file(db, 535)
    if name == "iconform":
        db = standard_db(1)
        db["icon"] = make_png(2, 2, (0, 0, 255))
        db["forms"] = [["Main", [make_png(4, 4, (0, 255, 0))]], ["Extra", None]]
        return write_file(db, 535)
    if name == "claimedicon":  # arg: width,height,interlace method of the icon's header
        width, height, interlace = (int(x) for x in arg.split(","))
        db = standard_db(1)
        db["icon"] = claiming_png(width, height, interlace)
        return write_file(db, 535)
    if name == "storesnothing":  # arg: the record count claimed; fields that store no bytes
        db = standard_db(1)
        keep = [k for k, f in enumerate(db["fields"]) if f["type"] == 5]
        db["fields"] = [db["fields"][k] for k in keep]
        for rec in [db["defaultRecord"]] + db["records"]:
            rec["values"] = [rec["values"][k] for k in keep]
        db["recordCount"] = int(arg)
        db["records"] = db["records"][:int(arg)]
        return write_file(db, 517)
    raise SystemExit("unknown case " + case)


STANDARD_CASES = ["v0", "v511books", "v513stamps:general", "v513stamps:books", "v513stamps:stamps", "v517",
                  "v530", "v533", "v534", "v535", "colwidth", "maxsize:2816", "quality:4", "endafterrecords",
                  "iconform", "folded",
                  # found by the fuzzer: an interlaced icon said to be 2147483643 pixels wide
                  "claimedicon:2147483643,262146,1", "claimedicon:2147483647,2147483647,1"]


# --------------------------------------------------------------------------
# Reading


class Damaged(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.d = data
        self.p = 0

    def take(self, n):
        if n < 0 or self.p + n > len(self.d):
            raise Damaged("read past the end at %d (%d bytes wanted)" % (self.p, n))
        out = self.d[self.p:self.p + n]
        self.p += n
        return out

    def at_end(self):
        return self.p >= len(self.d)

    def i8(self):
        return struct.unpack(">b", self.take(1))[0]

    def boolean(self):
        return self.take(1)[0] != 0

    def i32(self):
        return struct.unpack(">i", self.take(4))[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def i64(self):
        return struct.unpack(">q", self.take(8))[0]

    def f64(self):
        return struct.unpack(">d", self.take(8))[0]

    def count(self, least):
        n = self.u32()
        if n * least > len(self.d) - self.p:
            raise Damaged("count %d at %d exceeds the file" % (n, self.p))
        return n

    def qstring(self):
        n = self.u32()
        if n == NULL_STRING:
            return ""
        if n % 2:
            raise Damaged("odd string length")
        return self.take(n).decode("utf-16-be", errors="surrogatepass")

    def qstringlist(self):
        return [self.qstring() for _ in range(self.count(4))]

    def qbytearray(self):
        n = self.u32()
        return b"" if n == NULL_STRING else self.take(n)

    def qmap(self):
        out = {}
        for _ in range(self.count(8)):
            key = self.qstring()
            out[key] = self.qstring()
        return out

    def png(self):
        """Walks the PNG chunks up to IEND; returns (width, height)."""
        if self.take(8) != b"\x89PNG\r\n\x1a\n":
            raise Damaged("no PNG signature")
        size = None
        while True:
            length = struct.unpack(">I", self.take(4))[0]
            kind = self.take(4)
            data = self.take(length)
            crc = struct.unpack(">I", self.take(4))[0]
            if zlib.crc32(kind + data) & 0xFFFFFFFF != crc:
                raise Damaged("PNG chunk CRC")
            if kind == b"IHDR":
                size = struct.unpack(">II", data[:8])
            if kind == b"IEND":
                return size

    def qimage(self):
        if self.i32() == 0:
            return None
        w, h = self.png()
        return {"w": w, "h": h}

    def qicon(self):
        key = self.qstring()
        if key == "":
            return None
        if key == "QIconLoaderEngine":
            return {"theme": self.qstring()}
        if key != "QPixmapIconEngine":
            raise Damaged("icon engine " + key)
        entries = []
        for _ in range(self.i32()):
            img = self.qimage()
            self.qstring()
            self.i32()
            self.i32()
            self.u32()
            self.u32()
            entries.append(img)
        return {"pixmaps": entries}

    def qdatetime(self):
        jd = self.u32()
        ms = self.u32()
        spec = self.i8()
        if jd == 0 or ms == NULL_STRING:
            return None
        if spec != 2:
            raise Damaged("record time is not UTC")
        return (jd - JD_EPOCH) * 86400000 + ms


def jnum(x):
    return "nan" if isinstance(x, float) and math.isnan(x) else x


def read_images(r, v):
    out = []
    for _ in range(r.count(4)):
        image_id = r.i32()
        out.append([image_id, r.qstring() if v >= 534 else str(image_id)])
    return out


def read_value(r, t, v):
    if t == 0:
        return jnum(r.f64())
    if t in (1, 2, 10, 12, 16):
        return r.i32()
    if t in (3, 4, 7, 8):
        return r.qstring()
    if t == 6:
        return read_images(r, v)
    if t == 9:
        return [r.i32() for _ in range(r.count(4))]
    if t == 11:
        # 64-bit numbers as text: JSON readers keep only 53 bits of a number.
        return [r.i32(), str(r.i64())]
    if t == 13:
        return [r.qstring() for _ in range(r.count(4))]
    if t == 14:
        return {"value": jnum(r.f64()), "textValue": r.qstring(), "formula": r.qstring(), "spareInt": r.i32(),
                "spareText": r.qstring()}
    if t == 15:
        return [jnum(r.f64()), jnum(r.f64())]
    return None  # type 5 and types without a serial form


def read_record(r, fields, v):
    rec = {"time": None, "staticID": "0"}
    if v >= 531:
        rec["time"] = r.qdatetime()
        rec["staticID"] = str(r.i64())
    rec["values"] = [read_value(r, f["type"], v) for f in fields]
    return rec


def read_condition(r):
    c = {"flop": r.i32(), "op": r.i32(), "fieldIndex": r.i32(), "caseSensitive": r.i32() == 0,
         "value": r.qstring()}
    c["group"] = [read_condition(r) for _ in range(r.count(24))]
    return c


def read_file(data):
    r = Reader(data)
    out = {}
    r.u32()
    head = r.take(14)
    if head == MAGICS["general"]:
        out["magic"] = "general"
    else:
        got = head
        while len(got) < 20 and not out.get("magic"):
            got += r.take(1)
            for name in ("books", "stamps"):
                if got == MAGICS[name]:
                    out["magic"] = name
        if not out.get("magic"):
            raise Damaged("magic")
    v = out["version"] = r.i32()
    for key in ("docName", "cfuid"):
        out[key] = r.qstring()
    out["accessMode"] = r.i32()
    out["password"] = r.qstring()
    out["docType"] = r.i32()
    out["recordCountHeader"] = r.i32()
    out["icon"] = r.qimage()
    n = r.i32()
    if v >= 520:
        out["statDiagrams"] = r.qstringlist()
    if v >= 521:
        out["viewSettings"] = r.qstringlist()
    if v >= 528:
        out["cardSettings"] = [r.qbytearray().hex() for _ in range(r.count(4))]
    if v >= 529:
        out["docProperties"] = r.qmap()
    if v >= 530:
        out["laySet"] = r.qstringlist()
        out["curLaySet"] = r.i32()
    if v >= 531:
        out["thumbCount"] = r.i8() & 0xFF
    if v >= 533:
        out["statVersion"] = r.qstring()
    if v >= 535:
        out["maxImageSize"] = [r.i32(), r.i32()]
        out["hideEmptyFields"] = r.boolean()
    fields = []
    for _ in range(n):
        f = {"type": r.i32(), "caption": r.qstring(), "fieldId": r.qstring(), "spareText1": r.qstring(),
             "values": r.qstringlist(), "ints": [r.i32() for _ in range(13)]}
        if v >= 514:
            f["prevParam"] = r.i32()
            f["prevSection"] = r.i32()
        if v >= 516:
            f["prevStyle"] = r.i32()
        if v >= 518:
            f["flags"] = r.i32()
            f["spareText2"] = r.qstring()
        if v >= 534:
            f["properties"] = r.qmap()
        if v >= 535:
            f["colAlign"] = r.i8()
        fields.append(f)
    out["fields"] = fields
    out["forms"] = []
    for _ in range(r.count(8)):
        name = r.qstring()
        out["forms"].append({"name": name, "icon": r.qicon()})
    count = out["recordCount"] = r.i32()
    out["valuesPerRecord"] = r.i32()
    out["defaultRecord"] = read_record(r, fields, v)
    out["records"] = [read_record(r, fields, v) for _ in range(count)]
    if r.at_end():
        out["endsAfterRecords"] = True
        return out
    if out["docType"] == 100:
        persons = []
        for _ in range(r.count(44)):
            p = {}
            for key in ("firstName", "lastName", "pseudonym", "links", "bio", "additionalInfo"):
                p[key] = r.qstring()
            p["born"], p["died"], p["gender"] = r.i32(), r.i32(), r.i32()
            p["spareText1"] = r.qstring()
            p["spareText2"] = r.qstring()
            p["country"] = r.qstring() if v >= 532 else ""
            p["photos"] = read_images(r, v)
            persons.append(p)
        out["persons"] = persons
    if v >= 512:
        out["filters"] = []
        for _ in range(r.count(8)):
            name = r.qstring()
            out["filters"].append({"name": name, "elements": [read_condition(r) for _ in range(r.count(24))]})
    if v >= 513:
        out["viewScale"] = r.i32()
        out["curTempl"] = r.qstring()
    if v >= 515:
        out["numFormat"] = r.i32()
        out["curPosition"] = r.i32()
        out["curSymbol"] = r.qstring()
    if v >= 519:
        out["dateFormat"] = r.qstring()
    if v >= 516:
        out["sortState"] = r.i32()
        out["catFieldIndex"] = r.i32()
    if not r.at_end():
        raise Damaged("%d bytes after the last section" % (len(data) - r.p))
    return out


# --------------------------------------------------------------------------


def main(argv):
    if len(argv) >= 3 and argv[1] == "fixture":
        data = fixture(argv[2])
        with open(argv[3], "wb") as fh:
            fh.write(data)
        return 0
    if len(argv) >= 3 and argv[1] == "fixtures":
        import os
        for case in argv[3:]:
            with open(os.path.join(argv[2], case.replace(":", "_") + ".hx"), "wb") as fh:
                fh.write(fixture(case))
        return 0
    if len(argv) >= 2 and argv[1] == "dumps":
        out = {}
        for path in argv[2:]:
            with open(path, "rb") as fh:
                try:
                    out[path] = read_file(fh.read())
                except Damaged as e:
                    out[path] = {"error": str(e)}
        print(json.dumps(out, ensure_ascii=False))
        return 0
    if len(argv) == 3 and argv[1] == "dump":
        with open(argv[2], "rb") as fh:
            data = fh.read()
        try:
            print(json.dumps(read_file(data), ensure_ascii=False))
        except Damaged as e:
            print(json.dumps({"error": str(e)}))
            return 2
        return 0
    if len(argv) == 3 and argv[1] == "seeds":
        import os
        os.makedirs(argv[2], exist_ok=True)
        for case in STANDARD_CASES:
            with open(os.path.join(argv[2], case.replace(":", "_") + ".hx"), "wb") as fh:
                fh.write(fixture(case))
        return 0
    if len(argv) == 2 and argv[1] == "cases":
        print("\n".join(STANDARD_CASES))
        return 0
    sys.stderr.write(__doc__)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
