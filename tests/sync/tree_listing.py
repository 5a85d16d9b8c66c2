#!/usr/bin/env python3
"""Lists everything below a folder, byte for byte, without following links.

    tree_listing.py ROOT... [--skip RELATIVE_PATH ...]

One line per entry, each root's in turn (the root's number first), sorted by
its path relative to the root:
    <n>\t<path>/\tdir\t<mode>
    <n>\t<path>\tfile\t<mode>\t<size>\t<sha256>
    <n>\t<path>\tlink\t<target>
A skipped path, relative to any root, leaves out that entry and everything
below it. Two listings
of the same tree are equal only when no entry was added, removed, renamed,
or changed in content, size, kind or permissions.
"""
import hashlib
import os
import stat
import sys


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def listing(root, skipped):
    lines = []
    for folder, dirs, files in os.walk(root, followlinks=False):
        for name in dirs + files:
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            if any(rel == s or rel.startswith(s + "/") for s in skipped):
                continue
            st = os.lstat(path)
            mode = oct(stat.S_IMODE(st.st_mode))
            if stat.S_ISLNK(st.st_mode):
                lines.append(f"{rel}\tlink\t{os.readlink(path)}")
            elif stat.S_ISDIR(st.st_mode):
                lines.append(f"{rel}/\tdir\t{mode}")
            elif stat.S_ISREG(st.st_mode):
                lines.append(f"{rel}\tfile\t{mode}\t{st.st_size}\t{digest(path)}")
            else:
                lines.append(f"{rel}\tother\t{mode}")
        # Folders skipped whole are not walked.
        dirs[:] = [d for d in dirs if os.path.relpath(os.path.join(folder, d), root) not in skipped]
    return sorted(lines)


def main(argv):
    roots, skipped = [], []
    rest = argv[1:]
    while rest:
        if rest[0] == "--skip" and len(rest) >= 2:
            skipped.append(rest[1])
            rest = rest[2:]
        else:
            roots.append(rest[0])
            rest = rest[1:]
    if not roots:
        print(__doc__, file=sys.stderr)
        return 2
    for number, root in enumerate(roots):
        if not os.path.isdir(root):
            print(f"{root}: not a folder", file=sys.stderr)
            return 1
        for line in listing(root, skipped):
            print(f"{number}\t{line}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
