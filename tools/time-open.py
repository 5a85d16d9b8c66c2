#!/usr/bin/env python3
"""Times how long programs take, from the command line, until a database's
items are shown and the view is stable.

Each round starts one program on a fresh virtual screen (Xvfb, 1440x900)
with a fresh HOME and watches the whole screen: the screen is cut into cells
(one pixel row by an eighth of the width) and a checksum of each cell is
kept for every picture that differs from the one before. Once the screen has
kept within --tolerance of one picture for --settle seconds (or --timeout
passed), that picture is the view the open ends in. The time printed is the
first moment the screen was within --tolerance of it, counted from the
moment the command was started; small changes (a blinking cursor, a status
line fading out) stay within the tolerance, rows that are not painted yet do
not. The moment the first window appeared is printed too, and the processor
time the program's own process used in the round (its helper processes, such
as a web engine's, are not counted). --settle must be
longer than any still moment before the items show: a progress box that
stands still for a while on a loaded machine (a large file) would otherwise
pass for the end; the steady view of each round can be kept with --keep.

    tools/time-open.py --rounds 3 --cores 2,3 \\
        --program "hoardex=build/bin/hoardex build/bench/data/Bench1000.hx" \\
        --program "tellico=tellico /tmp/Bench1000.tc"

Rounds of the programs alternate, so a change of the machine's load touches
both alike. The programs are pinned to --cores (taskset); the screen and the
watcher run on --watch-cores. For Hoardex (an executable named hoardex, so
two builds can be timed side by side) the fresh HOME is made once, its first
start done (the sample copies and the settings file it writes), then copied
for every round; other programs start with an empty HOME, or with a copy of
the folder given by --home NAME=FOLDER (a HOME prepared for that program, for
instance one whose settings turn off a box shown at start). Needs Xvfb and
libX11; Python's standard library only.

With --rows TOP:BOTTOM each round also prints when that band of screen rows
(a program's first rows of items, below any row the open selects later)
first looked as it does in the steady view.

The same records for Tellico: `hx_samplemaker tellico <folder> 1000` writes
Bench1000.tc beside `hx_samplemaker bench <folder> 1000`'s Bench1000.hx.
"""

import argparse
import array
import ctypes
import ctypes.util
import os
import resource
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

WIDTH, HEIGHT = 1440, 900
BANDS = 8  # cells per pixel row


class XImage(ctypes.Structure):
    pass


class _Funcs(ctypes.Structure):
    _fields_ = [(name, ctypes.c_void_p) for name in
                ("create_image", "destroy_image", "get_pixel", "put_pixel", "sub_image", "add_pixel")]


XImage._fields_ = [
    ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
    ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p), ("f", _Funcs),
]

DESTROY = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(XImage))


class Screen:
    """Reads the root window of one X display."""

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x.XDefaultRootWindow(self.display)

    def pixels(self):
        """The screen's bytes (32 bits a pixel, blue first) and the bytes of a row."""
        image = self.x.XGetImage(self.display, self.root, 0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise RuntimeError("the screen cannot be read")
        line = image.contents.bytes_per_line
        data = ctypes.string_at(image.contents.data, line * HEIGHT)
        DESTROY(image.contents.f.destroy_image)(image)
        return data, line

    def save(self, path):
        """Writes the screen as a PPM picture."""
        data, line = self.pixels()
        rgb = bytearray(WIDTH * HEIGHT * 3)
        packed = b"".join(data[y * line:y * line + WIDTH * 4] for y in range(HEIGHT))
        rgb[0::3], rgb[1::3], rgb[2::3] = packed[2::4], packed[1::4], packed[0::4]
        with open(path, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (WIDTH, HEIGHT) + bytes(rgb))

    def cells(self):
        """The checksums of the screen's cells, row by row."""
        data, line = self.pixels()
        band = line // BANDS
        out = array.array("I")
        for y in range(HEIGHT):
            start = y * line
            for b in range(BANDS):
                out.append(zlib.crc32(data[start + b * band:start + (b + 1) * band]))
        return out

    def close(self):
        self.x.XCloseDisplay(self.display)


def differing(a, b):
    """The share of cells in which two pictures differ."""
    return sum(1 for x, y in zip(a, b) if x != y) / len(a)


def start_screen(cores):
    read_end, write_end = os.pipe()
    command = ["taskset", "-c", cores, "Xvfb", "-displayfd", str(write_end), "-screen", "0",
               "%dx%dx24" % (WIDTH, HEIGHT), "-nolisten", "tcp"]
    server = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                raise RuntimeError("the virtual screen did not start")
            number += chunk
    return server, ":" + number.decode().strip()


def environment(display, home):
    env = dict(os.environ)
    env.update(DISPLAY=display, HOME=home, QT_QPA_PLATFORM="xcb", QTWEBENGINE_DISABLE_SANDBOX="1",
               QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu", XDG_RUNTIME_DIR=home)
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def hoardex_home(executable, watch_cores):
    """A HOME in which Hoardex has started once (and written its settings)."""
    home = tempfile.mkdtemp(prefix="hx-home-")
    server, display = start_screen(watch_cores)
    env = environment(display, home)
    program = subprocess.Popen([executable], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        settings = None
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not settings:
            for folder, _, files in os.walk(home):
                if "hxset.cfg" in files:
                    settings = os.path.join(folder, "hxset.cfg")
            time.sleep(0.2)
        if not settings:
            raise RuntimeError("Hoardex wrote no settings file in " + home)
        time.sleep(2)
    finally:
        stop(program)
        stop(server)
    return home


def one_round(name, command, home_template, cores, watch_cores, settle, tolerance, timeout, keep, rows=None):
    home = tempfile.mkdtemp(prefix="open-%s-" % name)
    if home_template:
        shutil.rmtree(home)
        shutil.copytree(home_template, home, symlinks=True)
    server, display = start_screen(watch_cores)
    os.sched_setaffinity(0, {int(c) for c in watch_cores.split(",")})
    screen = Screen(display)
    blank = screen.cells()
    frames = []  # (seconds since the start, cells), each differing from the one before
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    program = subprocess.Popen(["taskset", "-c", cores] + command, env=environment(display, home),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        last = blank
        steady_since = None
        while True:
            now = time.monotonic() - started
            cells = screen.cells()
            if cells != last:
                frames.append((now, cells))
                last = cells
            if frames:
                # Steady: within the tolerance of the picture at the start of the steady stretch.
                if steady_since is None or differing(frames[steady_since][1], cells) > tolerance:
                    steady_since = len(frames) - 1
                if now - frames[steady_since][0] >= settle:
                    break
            if now > timeout or program.poll() is not None:
                break
            time.sleep(0.01)
        if keep:
            screen.save(keep)
    finally:
        stop(program)
        # The processor time of the program (its own process, waited for
        # here; the helper processes it starts are not counted).
        now_used = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu = (now_used.ru_utime - used.ru_utime) + (now_used.ru_stime - used.ru_stime)
        screen.close()
        stop(server)
        shutil.rmtree(home, ignore_errors=True)
    if not frames:
        return None
    final = frames[-1][1]
    shown = next(t for t, cells in frames if differing(cells, final) <= tolerance)
    first_window = next((t for t, cells in frames if differing(cells, blank) > 0.01), shown)
    rows_shown = None
    if rows:
        # The band of rows as in the steady view, to the pixel.
        top, bottom = rows[0] * BANDS, rows[1] * BANDS
        rows_shown = next(t for t, cells in frames if cells[top:bottom] == final[top:bottom])
    return shown, first_window, len(frames), cpu, rows_shown


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", action="append", required=True,
                        help="NAME=COMMAND LINE; a program named hoardex gets a HOME past its first start")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--cores", default="2,3", help="cores the programs run on")
    parser.add_argument("--watch-cores", default="6,7", help="cores of the screen and the watcher")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds the view must stay the same")
    parser.add_argument("--tolerance", type=float, default=0.01, help="share of cells a steady view may change")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--keep", metavar="FOLDER", help="save each round's steady view there (PPM)")
    parser.add_argument("--home", action="append", default=[], metavar="NAME=FOLDER",
                        help="a prepared HOME, copied for each round of the program NAME")
    parser.add_argument("--rows", metavar="TOP:BOTTOM",
                        help="screen rows (the grid's first rows, say) whose first showing as in the steady "
                             "view is printed too")
    args = parser.parse_args()
    rows = None
    if args.rows:
        top, _, bottom = args.rows.partition(":")
        rows = (int(top), int(bottom))
        if not 0 <= rows[0] < rows[1] <= HEIGHT:
            sys.exit("--rows: TOP:BOTTOM within 0:%d" % HEIGHT)

    homes = {}
    for pair in args.home:
        name, _, folder = pair.partition("=")
        if not os.path.isdir(folder):
            sys.exit("--home %s: %s is not a folder" % (name, folder))
        homes[name] = folder

    programs = []
    for pair in args.program:
        name, _, line = pair.partition("=")
        command = shlex.split(line)
        if not command or not shutil.which(command[0]):
            sys.exit("%s: %s is not installed" % (name, command[0] if command else "no command"))
        if name in homes:
            home, made = homes[name], False
        elif os.path.basename(command[0]) == "hoardex":
            home, made = hoardex_home(command[0], args.watch_cores), True
        else:
            home, made = None, False
        programs.append((name, command, home, made))

    results = {name: [] for name, _, _, _ in programs}
    print("load before: " + open("/proc/loadavg").read().strip())
    for r in range(args.rounds):
        for name, command, home, _ in programs:
            keep = os.path.join(args.keep, "%s-%d.ppm" % (name, r + 1)) if args.keep else None
            result = one_round(name, command, home, args.cores, args.watch_cores, args.settle, args.tolerance,
                               args.timeout, keep, rows)
            if result is None:
                print("%s round %d: nothing was shown" % (name, r + 1))
                continue
            shown, window, frames, cpu, rows_shown = result
            results[name].append(shown)
            band = "" if rows_shown is None else "rows %d:%d as at the end at %.2f s, " % (rows[0], rows[1], rows_shown)
            print("%s round %d: items shown and steady at %.2f s (%sfirst window %.2f s, %d pictures; "
                  "%.2f s of processor time in the round)" % (name, r + 1, shown, band, window, frames, cpu),
                  flush=True)
    print("load after: " + open("/proc/loadavg").read().strip())
    medians = {name: statistics.median(times) for name, times in results.items() if times}
    for name, median in medians.items():
        print("%s: median %.2f s of %d rounds" % (name, median, len(results[name])))
    if len(medians) == 2:
        (a, ma), (b, mb) = medians.items()
        print("%s / %s: %.2f" % (a, b, ma / mb))
    for _, _, home, made in programs:
        if made:
            shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
