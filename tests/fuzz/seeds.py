#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets that read text replies.

    seeds.py json FOLDER    cloud service replies (JSON)
    seeds.py xml FOLDER     product service and catalogue replies (XML)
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
]

XML_SEEDS = [
    b'<?xml version="1.0"?><ItemSearchResponse><Items><Item><ASIN>B0001</ASIN>'
    b'<ItemAttributes><Title>Stamps of the World</Title><Author>A. Writer</Author></ItemAttributes></Item>'
    b'<Item><ASIN>B0002</ASIN><ItemAttributes><Title>Coins</Title></ItemAttributes></Item></Items></ItemSearchResponse>',
    b'<r xmlns:p="urn:x"><p:b kind="stamp"><c id="7">hello</c><![CDATA[<raw>]]></p:b>&amp;&#x41;</r>',
    b'<catalogue><item id="1" country="FR"><name>Marianne</name><year>1945</year></item></catalogue>',
]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("json", "xml"):
        sys.exit(__doc__)
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    seeds = [json.dumps(s).encode() for s in JSON_SEEDS] if kind == "json" else XML_SEEDS
    for i, data in enumerate(seeds):
        with open(os.path.join(folder, "seed%02d.%s" % (i, kind)), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
