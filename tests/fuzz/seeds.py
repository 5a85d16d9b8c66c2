#!/usr/bin/env python3
"""Writes the seed files of the fuzz targets that read text replies.

    seeds.py json FOLDER    cloud service replies (JSON)
    seeds.py xml FOLDER     product service and catalogue replies (XML)
    seeds.py addons FOLDER  the add-on server's parser and template lists
    seeds.py decoderanswer FOLDER  the picture decoder's answers
    seeds.py html FOLDER    HTML turned into plain text (look-up values, pages)
    seeds.py gatehead FOLDER  request heads sent to the connection gate
    seeds.py photoheader FOLDER  photo headers (EXIF Orientation) and whole or cut JPEG and PNG files
"""
import json
import os
import struct
import sys
import zlib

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

HTML_SEEDS = [
    b'<b>Dune</b> &amp; <i>more</i><br>next<p>para</p><ul><li>one<li>two</ul>',
    b'<html><head><title>Shop</title><style>p { color: red }</style></head><body><p>x</p></body></html>',
    b'<style>* *{a:b}* *{a:b}</style><b><b><b>Sand</b></b></b>',
    b'<table><tr><td rowspan=3>a</td><td colspan=2>b</td></tr></table><pre>a  b\n c</pre>',
    b'a < b &amp; c <p>x</p> 1<2 &eacute;&#233;&#x41;&nbsp;&bogus; <!-- c --> <? x ?> <!x>',
    b'<div style="white-space: pre">a  b</div><img src="x.png"><tt>mono</tt><script>var a="<b>";</script>',
]


def decoder_answer(case, seals, segment_length, fmt, width, height, refusal=0, flags=0, segment=3,
                   payload=b"", stated=None):
    """What the harness reads: the asked case, the memory file's seals and
    length, then the answer's head (PictureDecoderWire.h) and its payload."""
    head = struct.pack("<Iiiiiiiiq", 0x41505848, fmt, width, height, refusal, flags, segment, 0,
                       len(payload) if stated is None else stated)
    return struct.pack("<BBI", case, seals, segment_length) + head + payload


ALL_SEALS, NO_SEALS = 0x0F, 0
RGB32, ARGB32, PREMULTIPLIED = 4, 5, 6
DECODER_SEEDS = [
    decoder_answer(0, NO_SEALS, 64 * 48 * 4, RGB32, 64, 48),                # a result row's picture
    decoder_answer(1, NO_SEALS, 300 * 200 * 4, ARGB32, 300, 200, flags=1),   # whole, decoder then ends
    decoder_answer(0, ALL_SEALS, 64 * 48 * 4, RGB32, 64, 48),               # a sealed file is copied alike
    decoder_answer(2, ALL_SEALS, 300 * 200 * 4, PREMULTIPLIED, 300, 200),
    decoder_answer(2, 0x0E, 300 * 200 * 4, RGB32, 300, 200),                 # some seals
    decoder_answer(0, ALL_SEALS, 64 * 64 * 4 + 4096, RGB32, 64, 64),         # file larger than stated
    decoder_answer(0, ALL_SEALS, 65 * 64 * 4, RGB32, 65, 64),                # wider than asked
    decoder_answer(3, ALL_SEALS, 4, RGB32, 1, 1),                            # no allowance left
    decoder_answer(1, ALL_SEALS, 16, RGB32, 2, 2, stated=16),                # pixels through the pipe
    decoder_answer(0, 0, 0, 0, 0, 0, refusal=2, payload="a picture of 9 x 9 pixels needs 1 MB".encode()),
    decoder_answer(0, 0, 0, 0, 0, 0, refusal=1, payload=b""),
    decoder_answer(0, 0, 0, 0, 0, 0, refusal=3, payload=b"x", stated=5000),  # reason longer than allowed
    decoder_answer(0, 0, 0, 0, 0, 0, refusal=1, payload=b"cut", stated=40),  # reason cut short
    # found by the fuzzer: a reason holding a NUL byte is kept whole
    decoder_answer(0, 0, 0, 0, 0, 0, refusal=2, payload=b"a pictur\x0f\x10\x00\x00\x00HXPA\x04"),
    # found by the fuzzer: a head whose width x height x bytes per pixel passes
    # the largest number is refused, not computed with
    decoder_answer(1, ALL_SEALS, 16, RGB32, 0x63636363, 0x63636363, refusal=0x63636363, flags=0x63636363,
                   segment=0x2636363),
    decoder_answer(0, ALL_SEALS, 16, RGB32, 0x7FFFFFFF, 0x7FFFFFFF),
    decoder_answer(3, ALL_SEALS, 16, ARGB32, 0x7FFFFFFF, 1),
]


def basic(user, password):
    import base64
    return b"Proxy-Authorization: Basic " + base64.b64encode(user + b":" + password) + b"\r\n"


GATE_SEEDS = [
    b"CONNECT example.org:443 HTTP/1.1\r\nHost: example.org:443\r\n" + basic(b"page.3", b"ab12") + b"\r\n",
    b"CONNECT [2001:db8::1]:8443 HTTP/1.1\r\n" + basic(b"picture+endpoint;65536", b"s") + b"\r\n",
    b"GET http://example.org/a/b?q=1 HTTP/1.1\r\nHost: example.org\r\nConnection: keep-alive\r\n"
    + basic(b"page", b"secret") + b"Accept: */*\r\n\r\n",
    b"POST http://Example.ORG:8080/form HTTP/1.0\r\n" + basic(b"addon;unbounded", b"x:y") +
    b"Content-Length: 3\r\n\r\nabc",
    b"GET http://127.1/ HTTP/1.1\r\nproxy-authorization:   basic   cGFnZS4xOnB3\r\n\r\n",
    b"GET http://user:pw@example.org/ HTTP/1.1\r\n" + basic(b"page", b"s") + b"\r\n",
    b"CONNECT example.org HTTP/1.1\r\n\r\n",
    b"CONNECT example.org:0 HTTP/1.1\r\n\r\n",
    b"CONNECT example.org:+443 HTTP/1.1\r\n\r\n",
    b"GET /origin HTTP/1.1\r\nHost: example.org\r\n\r\n",
    b"GET http://example.org/ HTTP/1.1\r\nX: a\rInjected: b\r\n" + basic(b"page", b"s") + b"\r\n",
    b"PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n",
    b"GET http://example.org/ HTTP/1.1\r\nProxy-Authorization: Bearer abc\r\n\r\n",
    b"GET http://xn--bcher-kva.example/ HTTP/1.1\r\n" + basic(b"page.9", b"\xc3\xa9") + b"\r\n",
    b"CONNECT a:1 HTTP/1.1\n\n\r\n\r\n",
    # found by the fuzzer: a port too large for a number, which the address's parser wrapped
    b"T http://E:7" + b"0" * 100 + b"4 HTTP/1.0\r\n\r\n",
]


def _segment(marker, payload):
    return b"\xff" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload


def _exif(orientation, big_endian, extra_ifd=False):
    order = ">" if big_endian else "<"
    tiff = (b"MM" if big_endian else b"II") + struct.pack(order + "HI", 42, 8)
    entries = [struct.pack(order + "HHIHH", 0x0100, 3, 1, 40, 0),
               struct.pack(order + "HHIHH", 0x0112, 3, 1, orientation, 0)]
    next_ifd = 8 + 2 + 12 * len(entries) + 4 if extra_ifd else 0
    tiff += struct.pack(order + "H", len(entries)) + b"".join(entries) + struct.pack(order + "I", next_ifd)
    if extra_ifd:
        tiff += struct.pack(order + "H", 1) + struct.pack(order + "HHIHH", 0x0128, 3, 1, 2, 0)
        tiff += struct.pack(order + "I", 0)
    return _segment(0xE1, b"Exif\0\0" + tiff)


def _jpeg(orientation=None, big_endian=False, progressive=False):
    """A JPEG's layout (not a decodable picture): the walk of its segments
    and scans is what the readers see."""
    out = b"\xff\xd8" + _segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    if orientation is not None:
        out += _exif(orientation, big_endian, extra_ifd=big_endian)
    out += _segment(0xDB, b"\0" + bytes(range(1, 65)))
    out += _segment(0xC2 if progressive else 0xC0, b"\x08\x00\x1e\x00\x28\x01\x01\x11\x00")
    out += _segment(0xC4, b"\x00" + bytes([0, 1] + [0] * 14) + b"\x00")
    scan = _segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
    data = b"\x12\x34\xff\x00\x56\xff\xd0\x78" * 8
    out += scan + data
    if progressive:
        out += _segment(0xC4, b"\x10" + bytes([0, 1] + [0] * 14) + b"\x00") + scan + data
    return out + b"\xff\xd9"


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)


def _png(width=4, height=3):
    rows = b"".join(b"\0" + bytes([40, 120, 200] * width) for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            _chunk(b"IDAT", zlib.compress(rows)) + _chunk(b"IEND", b""))


def photo_seeds():
    seeds = [_jpeg(), _jpeg(progressive=True), _png()]
    seeds += [_jpeg(o, big_endian=o % 2 == 0) for o in range(1, 9)]
    whole = _jpeg(6)
    seeds += [whole[:len(whole) // 2], whole[:-2], whole + b"after the end", _png()[:30], _png() + b"x"]
    bad_crc = bytearray(_png())
    bad_crc[40] ^= 1
    seeds.append(bytes(bad_crc))
    # found while writing the readers: an IFD chain that points back at itself
    seeds.append(b"\xff\xd8" + _segment(0xE1, b"Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\x08"))
    return seeds


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("json", "xml", "addons", "decoderanswer", "html", "gatehead",
                                                       "photoheader"):
        sys.exit(__doc__)
    kind, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    if kind == "json":
        # compact, as the service writes its replies, and indented with
        # blanks around, as a JSON library lays them out
        seeds = [json.dumps(s, separators=(",", ":")).encode() for s in JSON_SEEDS]
        seeds += [(" \r\n" + json.dumps(s, indent=2) + "\n").encode() for s in JSON_SEEDS]
        seeds += NEAR_JSON_SEEDS
    elif kind == "decoderanswer":
        seeds = DECODER_SEEDS
    elif kind == "gatehead":
        seeds = GATE_SEEDS
    elif kind == "photoheader":
        seeds = photo_seeds()
    else:
        seeds = {"xml": XML_SEEDS, "addons": ADDON_SEEDS, "html": HTML_SEEDS}[kind]
    for i, data in enumerate(seeds):
        with open(os.path.join(folder, "seed%02d.%s" % (i, kind)), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
