#!/usr/bin/env python3
"""Compares databases built from the built-in templates with the tables of
data/lists.json, data/templates.json and data/variants.json.

    compare_templates.py HXFILE_PY KIND=FILE...

Each FILE is read with `HXFILE_PY dumps` (the independent file reader); the
database of KIND must hold the fields, form pages and default record that the
tables give for that kind, every member the tables do not name being the
empty definition's. Prints the first difference of every kind that has one
and exits 1, or prints "ok N" for N matching databases. Standard library only.
"""

import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Keys the file writer puts into every definition's style map.
WRITER_KEYS = {"SUBVERSION", "PREVIEW_QUALITY", "TITLE_FIELD_NAME"}
# Default record values by field type, as stored.
DEFAULTS = {0: 0.0, 1: 0, 2: 2000 * 65536 + 1 * 256 + 1, 3: "", 4: "", 6: [], 7: "", 8: "", 9: [], 10: 1,
            11: [0, "0"], 13: []}


def load(name):
    with open(os.path.join(HERE, "data", name), encoding="utf-8") as fh:
        return json.load(fh)


LISTS = load("lists.json")
TEMPLATES = load("templates.json")
VARIANTS = load("variants.json")


def resolve(values):
    if isinstance(values, str):
        return list(LISTS[values])
    if isinstance(values, dict):
        first, last = values["years"]
        return [str(y) for y in range(first, last + 1)]
    return list(values)


def rows(template):
    columns = TEMPLATES["columns"]
    for row in TEMPLATES[template]["fields"]:
        yield dict(zip(columns, row))


def expected_field(row):
    cx, cy, cw, ch = row["captionBox"]
    ex, ey, ew, eh = row["editorBox"]
    return {
        "type": row["type"], "caption": row["caption"], "fieldId": row["id"], "spareText1": "",
        "values": resolve(row["values"]),
        "ints": [row["listPos"], row["spare"], row["page"], cx + 256 * cy, ex + 256 * ey, 0, 0,
                 cw + 256 * ch, ew + 256 * eh, 0, 0, row["colWidth"], row["inList"]],
        "prevParam": 100, "prevSection": 0, "prevStyle": row["prevStyle"], "flags": row["currency"],
        "spareText2": "", "properties": {}, "colAlign": 0,
    }


def template_of(kind):
    return {23: "stamps", 100: "books", 41: "simple", 44: "empty"}.get(kind, "general")


def expected(kind):
    name = template_of(kind)
    fields = [expected_field(r) for r in rows(name)]
    for fid, order, slot in TEMPLATES[name]["preview"]:
        for f in fields:
            if f["fieldId"] == fid:
                f["prevParam"], f["prevSection"] = order, slot
    columns = VARIANTS["columns"]
    for change in VARIANTS.get(str(kind), []):
        c = dict(zip(columns, change))
        target = [f for f in fields if f["fieldId"] == c["id"]]
        if not target:
            continue
        f = target[0]
        if c["caption"] is not None:
            f["caption"] = c["caption"]
        f["values"] = list(c["values"])
        if c["type"] is not None:
            f["type"] = c["type"]
        if c["boxSizes"]:
            cw, ch, ew, eh = c["boxSizes"]
            f["ints"][7] = cw + 256 * ch
            f["ints"][8] = ew + 256 * eh
    defaults = []
    for f in fields:
        value = DEFAULTS[f["type"]]
        if f["fieldId"] == "quantity":
            value = 1
        if f["fieldId"] == "stat" and f["values"]:
            value = f["values"][0]
        defaults.append(value)
    return {"pages": TEMPLATES[name]["pages"], "fields": fields, "defaults": defaults}


def first_difference(kind, got):
    want = expected(kind)
    if got.get("error"):
        return "not readable: " + got["error"]
    if got["docType"] != kind:
        return "docType %r, expected %d" % (got["docType"], kind)
    if got["docName"] != "Kind %d" % kind:
        return "docName %r" % got["docName"]
    if not re.fullmatch(r"[0-9a-f]{1,8}", got["cfuid"] or ""):
        return "cfuid %r" % got["cfuid"]
    if got["recordCount"] != 0:
        return "%d records" % got["recordCount"]
    pages = [p["name"] for p in got["forms"]]
    if pages != want["pages"]:
        return "pages %r, expected %r" % (pages, want["pages"])
    fields = got["fields"]
    if len(fields) != len(want["fields"]):
        return "%d fields, expected %d" % (len(fields), len(want["fields"]))
    for i, (f, w) in enumerate(zip(fields, want["fields"])):
        f = dict(f)
        f["properties"] = {k: v for k, v in f.get("properties", {}).items() if k not in WRITER_KEYS}
        for key, value in w.items():
            if f.get(key) != value:
                return "field %d %r: %s is %r, expected %r" % (i, w["fieldId"], key, f.get(key), value)
    values = got["defaultRecord"]["values"]
    if values != want["defaults"]:
        for i, (a, b) in enumerate(zip(values, want["defaults"])):
            if a != b:
                return "default record, field %d: %r, expected %r" % (i, a, b)
        return "default record holds %d values, expected %d" % (len(values), len(want["defaults"]))
    return None


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    pairs = [a.split("=", 1) for a in argv[2:]]
    dump = subprocess.run([sys.executable, argv[1], "dumps"] + [p for _, p in pairs], capture_output=True, text=True)
    if dump.returncode != 0:
        print("reader failed: " + dump.stderr)
        return 1
    dumped = json.loads(dump.stdout)
    failed = 0
    for kind, path in pairs:
        problem = first_difference(int(kind), dumped[path])
        if problem:
            print("kind %s: %s" % (kind, problem))
            failed += 1
    if failed:
        return 1
    print("ok %d" % len(pairs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
