#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets that read text replies.

    seeds.py json FOLDER    cloud service replies (JSON)
    seeds.py xml FOLDER     product service and catalogue replies (XML)
    seeds.py addons FOLDER  the add-on server's parser and template lists
"""
import json
import os
import sys

JSON_SEEDS = [
    {"entries": [{".tag": "file", "name": "Coins.hxsync", "path_lower": "/coins.hxsync", "size": 1024,
                  "server_modified": "2026-12-01T10:00:00Z", "rev": "a1b2"}],
     "cursor": "AAE", "has_more": False},
    {"access_token": "token", "token_type": "bearer", "expires_in": 14400},
    {"error_summary": "path/not_found/..", "error": {".tag": "path", "path": {".tag": "not_found"}}},
    {"name": {"display_name": "A Collector"}, "email": "a@example.org", "used": 12.5, "allocated": None,
     "flags": [True, False, 1, -2, 3.25e3, "x\u00e9\n\"q\""]},
    [1, "two", {"three": [3]}, []],
    {"": {"a b": [[1, [2.5e-3]], {}], "k\"ey\\": "\ud83d\ude00 \u0000"}, "n": -0, "big": 18446744073709551616},
]

# Texts that are nearly JSON: the reader must refuse each of them.
NEAR_JSON_SEEDS = [
    b'{a: b}', b'{"a": 1,}', b'{"a"}', b"{'a': 'b'}", b'{"a": "b}', b'{"a": [1, 2}', b'[1,2]]',
    b'{"a":1}{"b":2}', b'{"a": 01}', b'[1 true]', b'[,1]', b'[NaN]', b'{"a": "\\q"}', b'{"a": .5}',
    b'{"a": "\t"}', b'{"a b": 1, "": [""], "\\"": {"x": [[1], {}]}}',
]

XML_SEEDS = [
    b'<?xml version="1.0"?><ItemSearchResponse><Items><Item><ASIN>B0001</ASIN>'
    b'<ItemAttributes><Title>Stamps of the World</Title><Author>A. Writer</Author></ItemAttributes></Item>'
    b'<Item><ASIN>B0002</ASIN><ItemAttributes><Title>Coins</Title></ItemAttributes></Item></Items></ItemSearchResponse>',
    b'<r xmlns:p="urn:x"><p:b kind="stamp"><c id="7">hello</c><![CDATA[<raw>]]></p:b>&amp;&#x41;</r>',
    b'<catalogue><item id="1" country="FR"><name>Marianne</name><year>1945</year></item></catalogue>',
]

ADDON_SEEDS = [
    b"parsers[,]12[,]Hoardex parsers[,]parser.prh[,]2026-12-01[n]old[,]11",
    b"Classic.html[,]back.png[|]logo.png[#]Modern.html[#]Cards 2.html[,]a b.png",
    b"../x.html[#]a/b.html[#]Ok.html[,]../e.png[|]c/d.png[|]f.png[#]...html[,]parser.prh[#]..html[#].html",
    b"K\xe4se.html[,]\x00x.png[#]Ok.html[,]",
]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("json", "xml", "addons"):
        sys.exit(__doc__)
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    if kind == "json":
        # compact, as the service writes its replies, and indented with
        # blanks around, as a JSON library lays them out
        seeds = [json.dumps(s, separators=(",", ":")).encode() for s in JSON_SEEDS]
        seeds += [(" \r\n" + json.dumps(s, indent=2) + "\n").encode() for s in JSON_SEEDS]
        seeds += NEAR_JSON_SEEDS
    else:
        seeds = XML_SEEDS if kind == "xml" else ADDON_SEEDS
    for i, data in enumerate(seeds):
        with open(os.path.join(folder, "seed%02d.%s" % (i, kind)), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
