#!/usr/bin/env python3
"""Reads an item page from the file given and checks that it is well formed:
it parses without error and every element is closed in order. Spans may be
left open inside a block: the enclosing element's end tag closes them, as a
browser does. Prints "ok" or the problems found; exit code 0 only for "ok"."""

import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"}
# Elements whose end tag a browser may leave out and that the checker closes
# when their parent ends.
IMPLIED_END = {"span"}


class Checker(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.problems = []
        self.scripts = 0

    def handle_starttag(self, tag, attrs):
        if tag == "script":
            self.scripts += 1
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        if tag == "script":
            self.scripts += 1

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if tag not in self.stack:
            self.problems.append("end tag </%s> without a start tag at %s" % (tag, self.getpos()))
            return
        while self.stack:
            top = self.stack.pop()
            if top == tag:
                return
            if top not in IMPLIED_END:
                self.problems.append("<%s> closed by </%s> at %s" % (top, tag, self.getpos()))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    checker = Checker()
    try:
        checker.feed(text)
        checker.close()
    except Exception as error:  # the parser's own complaint
        checker.problems.append("parse error: %s" % error)
    left = [t for t in checker.stack if t not in IMPLIED_END]
    if left:
        checker.problems.append("not closed: %s" % ", ".join(left))
    if checker.scripts:
        checker.problems.append("%d script elements" % checker.scripts)
    if checker.problems:
        print("\n".join(checker.problems))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
