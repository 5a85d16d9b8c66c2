#!/usr/bin/env python3
"""Checks the program's glyph name table against the icon font's stylesheet.

Usage: check_glyph_table.py font-awesome.css table.txt
The table file holds one "name code" line per entry, in the program's order.
Names are the stylesheet's class names without "fa-" and without hyphens;
names that start with a digit, and "linux" and "try", carry the prefix "fa_".
The table must be sorted by the name without that prefix.
"""
import re
import sys


def published(css_text):
    names = {}
    for block in re.finditer(r'((?:\.fa-[a-z0-9-]+:before,?\s*)+)\{\s*content:\s*"\\(f[0-9a-f]+)";', css_text):
        for name in re.findall(r'\.fa-([a-z0-9-]+):before', block.group(1)):
            key = name.replace('-', '')
            if key[0].isdigit() or key in ('linux', 'try'):
                key = 'fa_' + key
            names[key] = int(block.group(2), 16)
    return names


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        expected = published(f.read())
    rows = []
    with open(sys.argv[2], encoding='utf-8') as f:
        for line in f:
            name, code = line.split()
            rows.append((name, int(code)))
    errors = []
    if len(rows) != len(expected):
        errors.append('table has %d names, stylesheet %d' % (len(rows), len(expected)))
    for name, code in rows:
        if expected.get(name) != code:
            errors.append('%s: table %#x, stylesheet %s' % (name, code, expected.get(name)))
    keys = [n[3:] if n.startswith('fa_') else n for n, _ in rows]
    if keys != sorted(keys):
        errors.append('table not in alphabetical order')
    for e in errors[:20]:
        print(e)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
