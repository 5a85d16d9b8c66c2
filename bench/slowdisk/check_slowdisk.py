#!/usr/bin/env python3
"""Shows that the slowed disk waits where it should: run it with the library,

    python3 bench/slowdisk/check_slowdisk.py build/bench/libhx_slowdisk.so

It starts itself again with the library preloaded and prints, for each kind of
request under the slowed folder and for the same beside it, the time taken
against what the delays predict. Bytes copied in the kernel (sendfile,
copy_file_range, splice, and shutil.copyfile, which uses sendfile) wait as
the same bytes written do. It exits with 1 when a slowed request took less
than its delays."""
import fcntl
import os
import shutil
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

        source = os.path.join(folder, "source")
        with open(source, "wb") as f:
            f.write(b"s" * (1 << 20))

        def copy_with(name, move):
            def work():
                with open(source, "rb") as src:
                    out = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                    try:
                        left = 1 << 20
                        while left > 0:
                            n = move(src.fileno(), out, left)
                            if n <= 0:
                                raise OSError(f"{name}: {n} bytes moved")
                            left -= n
                    finally:
                        os.close(out)
            return work

        def spliced(src, out, left):
            reader, writer = os.pipe()
            try:
                fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 1 << 20)
                os.write(writer, os.pread(src, left, (1 << 20) - left))
                moved = 0
                while moved < left:
                    moved += os.splice(reader, out, left - moved)
                return moved
            finally:
                os.close(reader)
                os.close(writer)

        # Each copy creates its target (one request) and moves 1 MiB (8).
        rows.append((kind, "sendfile 1 MiB (create + 8 requests)",
                     timed(copy_with("sent", lambda src, out, left: os.sendfile(out, src, None, left))), 9 * MS))
        rows.append((kind, "copy_file_range 1 MiB (create + 8 requests)",
                     timed(copy_with("ranged", lambda src, out, left: os.copy_file_range(src, out, left))), 9 * MS))
        rows.append((kind, "splice 1 MiB (create + 8 requests)", timed(copy_with("spliced", spliced)), 9 * MS))
        rows.append((kind, "shutil.copyfile 1 MiB (create + 8 requests)",
                     timed(lambda: shutil.copyfile(source, os.path.join(folder, "copied"))), 9 * MS))
        sized = os.open(os.path.join(folder, "sized"), os.O_WRONLY | os.O_CREAT, 0o644)
        rows.append((kind, "ftruncate", timed(lambda: os.ftruncate(sized, 4096)), MS))
        rows.append((kind, "truncate by name", timed(lambda: os.truncate(os.path.join(folder, "sized"), 8192)), MS))
        rows.append((kind, "posix_fallocate", timed(lambda: os.posix_fallocate(sized, 0, 1 << 16)), MS))
        os.close(sized)
        rows.append((kind, "link", timed(lambda: os.link(source, os.path.join(folder, "linked"))), MS))
        rows.append((kind, "symlink", timed(lambda: os.symlink(source, os.path.join(folder, "pointer"))), MS))

        def unnamed_then_linked():
            f = os.open(folder, os.O_WRONLY | os.O_TMPFILE, 0o644)
            try:
                os.write(f, b"t" * 1024)
                # A folder given for the (absolute) source makes Python call
                # linkat with AT_SYMLINK_FOLLOW, which names the open file.
                here = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
                try:
                    os.link(f"/proc/self/fd/{f}", os.path.join(folder, "named"), src_dir_fd=here)
                finally:
                    os.close(here)
            finally:
                os.close(f)

        rows.append((kind, "O_TMPFILE, 1 KiB, linkat (write + creation)", timed(unnamed_then_linked), 2 * MS))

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
    short = []
    for kind, what, ms, expected in rows:
        shown = expected if kind == "slowed" else 0
        print(f"{kind:7} {what:46} {ms:8.1f} ms  (expected at least {shown} ms)")
        if ms < shown:
            short.append(what)
    if short:
        print("did not wait as slowed: " + ", ".join(short))
        sys.exit(1)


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
