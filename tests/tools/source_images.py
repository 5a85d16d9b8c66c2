#!/usr/bin/env python3
"""Lists the interface images that the program's C++ sources name.

usage: source_images.py <source root> [<folder or file> ...]

Reads every .cpp and .h file under the root (or under the given folders
and files), skipping the tests, benchmarks and build tools and every build
folder, and prints one line per image reference:

    <path under Resources/hxdata/>\t<source file>:<line>

What counts as a reference, inside C++ string literals only (comments are
skipped, adjacent literals are joined as the compiler joins them):
- a literal that is a whole file name ending in .png, .gif or .svg, such as
  "grp5.png" or "menuicons/open-s.png": a file of the images folder; a name
  beginning "images/" is already relative to the resources folder, which
  is the folder the code then prepends;
- inside a longer literal (a style sheet), a name right after "url(", after
  a placeholder such as "%1", or at the literal's start (the rest of a
  sheet after the folder was added: "grp5.png); }").
Names with wildcards or placeholders ("*.png", "ct%1%2.png") and bare
suffixes (".png", "-s.png") are patterns, not files, and are not listed.
JPEG names are the image store's record pictures, never shipped ones.
"""

import os
import re
import sys

SKIPPED_FOLDERS = {"tests", "bench", "tools", "scripts", "resources"}
EXTENSIONS = r"(?:png|gif|svg)"
WHOLE_NAME = re.compile(r"[A-Za-z0-9_][\w .+-]*(?:/[\w .+-]+)*\." + EXTENSIONS)
EMBEDDED_NAME = re.compile(
    r"(?:^|url\(|%\d)([A-Za-z0-9_][\w.+-]*(?:/[\w.+-]+)*\." + EXTENSIONS + r")(?![\w.+/-])"
)


def string_literals(text):
    """Yields (line, value) for each string literal, adjacent ones joined."""
    i, n, line = 0, len(text), 1
    pending, pending_line = None, 0
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == '"' or c == "'":
            start_line = line
            j = i + 1
            value = []
            while j < n and text[j] != c:
                if text[j] == "\\" and j + 1 < n:
                    value.append(text[j : j + 2])
                    j += 2
                    continue
                if text[j] == "\n":
                    line += 1
                value.append(text[j])
                j += 1
            i = j + 1
            if c == "'":
                continue
            if pending is None:
                pending, pending_line = "", start_line
            pending += "".join(value)
            # Joined with the next literal when only blanks lie between.
            k = i
            while k < n and text[k] in " \t\r\n":
                k += 1
            if k < n and text[k] == '"':
                continue
            yield pending_line, pending
            pending = None
        elif c.isdigit():
            # A number, whose digit separators (1'000) open no literal.
            j = i
            while j < n and (text[j].isalnum() or text[j] in "_.'"):
                j += 1
            i = j
        elif c.isalpha() or c == "_":
            # A name, or a prefix such as u8 or L of the literal that follows.
            j = i
            while j < n and (text[j].isalnum() or text[j] == "_"):
                j += 1
            i = j
        else:
            i += 1


def references(value):
    if WHOLE_NAME.fullmatch(value):
        return [value]
    return EMBEDDED_NAME.findall(value)


def resource_path(name):
    return name if name.startswith("images/") else "images/" + name


def source_files(root, targets):
    for target in targets:
        if os.path.isfile(target):
            yield target
            continue
        for folder, subfolders, files in os.walk(target):
            subfolders[:] = sorted(
                s
                for s in subfolders
                if not s.startswith(".")
                and not s.startswith("build")
                and not (os.path.samefile(folder, root) and s in SKIPPED_FOLDERS)
            )
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    root = argv[1]
    targets = argv[2:] or [root]
    for path in source_files(root, targets):
        with open(path, encoding="utf-8", errors="replace") as source:
            text = source.read()
        where = os.path.relpath(path, root)
        for line, value in string_literals(text):
            for name in references(value):
                print(f"{resource_path(name)}\t{where}:{line}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
