#!/usr/bin/env python3
"""Reads the index page of a browsable HTML export, written apart from the
program: the rows of its table as a reader of the page sees them.

    htmlindex.py INDEX

prints one JSON object:
    encoding: "utf-8" when the file decodes as UTF-8 without a byte order
              mark, else what is wrong;
    title:    the page's title;
    header:   the texts of the table's header cells;
    rows:     per body row, the texts of its cells (entities decoded,
              blanks around them dropped) and the link of its first cell.
"""
import json
import sys
from html.parser import HTMLParser


class Index(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.header = []
        self.rows = []
        self.where = []
        self.cell = None
        self.link = None

    def handle_starttag(self, tag, attrs):
        self.where.append(tag)
        if tag == "tr" and "tbody" in self.where:
            self.rows.append({"cells": [], "link": None})
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "a" and self.rows and "tbody" in self.where:
            if self.rows[-1]["link"] is None:
                self.rows[-1]["link"] = dict(attrs).get("href")

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            text = self.cell.strip()
            if tag == "th":
                self.header.append(text)
            elif self.rows:
                self.rows[-1]["cells"].append(text)
            self.cell = None
        while self.where and self.where.pop() != tag:
            pass

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        elif self.where and self.where[-1] == "title":
            self.title += data


def main():
    raw = open(sys.argv[1], "rb").read()
    encoding = "utf-8"
    if raw.startswith(b"\xef\xbb\xbf"):
        encoding = "byte order mark"
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        encoding = "not utf-8 at byte %d" % error.start
        text = raw.decode("utf-8", "replace")
    page = Index()
    page.feed(text)
    page.close()
    json.dump({"encoding": encoding, "title": page.title, "header": page.header, "rows": page.rows},
              sys.stdout, ensure_ascii=False)


main()
