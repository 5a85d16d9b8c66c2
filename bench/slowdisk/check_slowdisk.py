#!/usr/bin/env python3
"""Shows that the slowed disk waits where it should: run it with the library,

    python3 bench/slowdisk/check_slowdisk.py build/bench/libhx_slowdisk.so

It starts itself again with the library preloaded and prints, for each kind of
request under the slowed folder and for the same beside it, the time taken
against what the delays predict."""
import os
import subprocess
import sys
import tempfile
import threading
import time

MS = 10  # the delays the child is given
CHUNK = 128 * 1024


def timed(work):
    start = time.monotonic()
    work()
    return (time.monotonic() - start) * 1000


def child(slowed, quick):
    rows = []
    for folder, kind in ((slowed, "slowed"), (quick, "quick")):
        big = os.path.join(folder, "big")
        fd = -1

        def create():
            nonlocal fd
            fd = os.open(big, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)

        rows.append((kind, "create", timed(create), MS))
        rows.append((kind, "write 1 MiB at once (8 requests)", timed(lambda: os.write(fd, b"x" * (1 << 20))), 8 * MS))
        rows.append((kind, "write 1 KiB", timed(lambda: os.write(fd, b"x" * 1024)), MS))
        rows.append((kind, "fsync", timed(lambda: os.fsync(fd)), MS))
        rows.append((kind, "fdatasync", timed(lambda: os.fdatasync(fd)), MS))
        os.close(fd)
        rows.append((kind, "open without O_CREAT", timed(lambda: os.close(os.open(big, os.O_RDONLY))), 0))
        rows.append((kind, "mkdir", timed(lambda: os.mkdir(os.path.join(folder, "sub"))), MS))
        rows.append((kind, "rename", timed(lambda: os.rename(big, big + "2")), MS))
        rows.append((kind, "unlink", timed(lambda: os.unlink(big + "2")), MS))
        rows.append((kind, "rmdir", timed(lambda: os.rmdir(os.path.join(folder, "sub"))), MS))

        def two_threads():
            def one(name):
                f = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT, 0o644)
                for _ in range(5):
                    os.write(f, b"y" * CHUNK)
                os.close(f)
            threads = [threading.Thread(target=one, args=(n,)) for n in ("t1", "t2")]
            for t in threads:
                t.start()
            for t in threads:
                t.join()

        rows.append((kind, "two threads, 6 requests each, one at a time", timed(two_threads), 12 * MS))
    for kind, what, ms, expected in rows:
        shown = expected if kind == "slowed" else 0
        print(f"{kind:7} {what:45} {ms:8.1f} ms  (expected at least {shown} ms)")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--child":
        child(sys.argv[2], sys.argv[3])
        return
    library = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as slowed, tempfile.TemporaryDirectory() as quick:
        env = dict(os.environ, LD_PRELOAD=library, HX_SLOWDISK_DIR=slowed)
        for name in ("WRITE", "SYNC", "CREATE", "RENAME", "REMOVE"):
            env[f"HX_SLOWDISK_{name}_MS"] = str(MS)
        sys.exit(subprocess.call([sys.executable, __file__, "--child", slowed, quick], env=env))


if __name__ == "__main__":
    main()
