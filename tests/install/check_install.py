#!/usr/bin/env python3
"""Installs the build as a desktop program would be installed and checks it.

Installs into a temporary DESTDIR, then: the installed program starts on its
own virtual screen with a new empty HOME and a database on its command line,
finds its data and opens the database; a second start hands another database
to the running window; the desktop entry and AppStream metadata validate; the
file types know a database by its signature; the Debian package builds and
lintian finds no error in it.

Run by CTest: check_install.py --build <build folder>
"""
import argparse
import gzip
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

APP_ID = "org.hoardex.hoardex"
BUILD = None
PREFIX = "/usr"


def run(args, **kwargs):
    kwargs.setdefault("stdout", subprocess.PIPE)
    kwargs.setdefault("stderr", subprocess.STDOUT)
    kwargs.setdefault("text", True)
    return subprocess.run(args, **kwargs)


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return predicate()


def processes_of(program):
    """Pids whose executable is `program` (the program relaunches itself, so
    its processes are not all our children)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") == program:
                found.append(int(entry))
        except OSError:
            pass
    return found


class VirtualScreen:
    """An Xvfb of our own, so no window of another test covers ours."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1440x900x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("the virtual screen did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait(10)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="hx-install-")
        cls.dest = os.path.join(cls.temp, "dest")
        env = dict(os.environ, DESTDIR=cls.dest)
        result = run(["cmake", "--install", BUILD, "--prefix", PREFIX], env=env)
        if result.returncode != 0:
            raise RuntimeError("cmake --install failed:\n" + result.stdout)
        cls.root = cls.dest + PREFIX
        cls.share = os.path.join(cls.root, "share")
        cls.program = os.path.join(cls.root, "bin", "hoardex")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp, ignore_errors=True)

    def installed(self, relative):
        return os.path.join(self.root, relative)

    def test_files_are_where_the_desktop_looks(self):
        for relative in [
            "bin/hoardex",
            "libexec/hoardex/hoardex-picture-decoder",
            "share/hoardex/hxdata/languages/lang.cfg",
            "share/hoardex/hxdata/images/noimage.png",
            f"share/applications/{APP_ID}.desktop",
            f"share/mime/packages/{APP_ID}.xml",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
            "share/icons/hicolor/scalable/mimetypes/application-x-hoardex-database.svg",
            "share/man/man1/hoardex.1.gz",
            "share/doc/hoardex/copyright",
        ]:
            with self.subTest(relative):
                self.assertTrue(os.path.isfile(self.installed(relative)), relative)
        for size in (16, 22, 24, 32, 48, 64, 128, 256, 512):
            for context, name in (("apps", APP_ID), ("mimetypes", "application-x-hoardex-database")):
                path = self.installed(f"share/icons/hicolor/{size}x{size}/{context}/{name}.png")
                with self.subTest(path):
                    with open(path, "rb") as png:
                        header = png.read(24)
                    self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
                    self.assertEqual(int.from_bytes(header[16:20], "big"), size)
        # Debian's packages provide these; the installed tree holds no copy.
        self.assertFalse(os.path.exists(self.installed("share/hoardex/hxdata/fonts")))
        self.assertFalse(os.path.exists(self.installed("share/hoardex/hxdata/jquery")))

    def test_desktop_entry_and_metainfo_validate(self):
        entry = self.installed(f"share/applications/{APP_ID}.desktop")
        result = run(["desktop-file-validate", entry])
        self.assertEqual((result.returncode, result.stdout.strip()), (0, ""), result.stdout)
        with open(entry) as f:
            text = f.read()
        self.assertIn("Exec=hoardex %F\n", text)
        self.assertIn("MimeType=application/x-hoardex-database;", text)
        result = run(["appstreamcli", "validate", "--no-net", "--pedantic",
                      self.installed(f"share/metainfo/{APP_ID}.metainfo.xml")])
        self.assertEqual(result.returncode, 0, result.stdout)
        issues = [line for line in result.stdout.splitlines() if re.match(r"^[EWIP]: ", line)]
        self.assertEqual(issues, [], result.stdout)

    def test_file_types_by_signature(self):
        data_dir = os.path.join(self.temp, "mimedata")
        shutil.copytree(self.share + "/mime/packages", data_dir + "/mime/packages")
        result = run(["update-mime-database", data_dir + "/mime"])
        self.assertEqual(result.returncode, 0, result.stdout)
        files = os.path.join(self.temp, "types")
        os.makedirs(files)
        samples = self.installed("share/hoardex/hxdata/samples")
        shutil.copy(os.path.join(samples, "Coins.hx"), os.path.join(files, "Coins.hx"))
        shutil.copy(os.path.join(samples, "Coins.hx"), os.path.join(files, "renamed"))
        with open(os.path.join(files, "x.hx"), "w") as f:
            f.write("A text file that only has the database's name.\n")
        with open(os.path.join(files, "old.shx"), "wb") as f:
            f.write(b"\x00\x00\x00\x14StampsHoardexFile->\x00" + b"\x00" * 64)
        with open(os.path.join(files, "old.bhx"), "wb") as f:
            f.write(b"\x00\x00\x00\x13BooksHoardexFile->\x00" + b"\x00" * 64)
        env = dict(os.environ, XDG_DATA_DIRS=data_dir + ":/usr/share",
                   XDG_DATA_HOME=os.path.join(self.temp, "no-user-data"))
        expected = {
            "Coins.hx": "application/x-hoardex-database",
            "renamed": "application/x-hoardex-database",
            "x.hx": "text/plain",
            "old.shx": "application/x-hoardex-stamps-database",
            "old.bhx": "application/x-hoardex-books-database",
        }
        for name, mime in expected.items():
            with self.subTest(name):
                result = run(["gio", "info", "-a", "standard::content-type", os.path.join(files, name)],
                             env=env, stderr=subprocess.DEVNULL)
                found = re.search(r"standard::content-type: (\S+)", result.stdout)
                self.assertIsNotNone(found, result.stdout)
                self.assertEqual(found.group(1), mime)

    def test_picture_decoder_starts(self):
        # The decoder the installed program runs for pictures from outside:
        # it is ready once started and ends when its input closes.
        decoder = self.installed("libexec/hoardex/hoardex-picture-decoder")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "HX_"))}
        result = subprocess.run([decoder, "--most-bytes", str(64 << 20)], input=b"", env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"R")

    def test_program_starts_opens_and_hands_over(self):
        screen = VirtualScreen()
        home = os.path.join(self.temp, "home")
        os.makedirs(home)
        samples = self.installed("share/hoardex/hxdata/samples")
        work = os.path.join(home, "collections")
        os.makedirs(work)
        for name in ("Coins", "Books"):
            shutil.copy(os.path.join(samples, name + ".hx"), work)
            if os.path.isdir(os.path.join(samples, name)):
                shutil.copytree(os.path.join(samples, name), os.path.join(work, name))
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "HX_", "XDG_"))}
        env.update(HOME=home, DISPLAY=screen.display, QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu",
                   QTWEBENGINE_DISABLE_SANDBOX="1", XDG_RUNTIME_DIR=os.path.join(self.temp, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        log_path = os.path.join(self.temp, "first.log")
        log = open(log_path, "w")
        first = subprocess.Popen([self.program, os.path.join(work, "Coins.hx")], env=env,
                                 stdout=log, stderr=subprocess.STDOUT, start_new_session=True)

        def log_text():
            with open(log_path, errors="replace") as f:
                return f.read()
        try:
            opened = wait_for(lambda: 'doc.docName : "Coins"' in log_text(), 90)
            self.assertTrue(opened, "the first database did not open:\n" + log_text()[-4000:])
            data = re.search(r'path lang: (\S+)"', log_text())
            self.assertIsNotNone(data, log_text()[-4000:])
            self.assertEqual(os.path.realpath(data.group(1)),
                             os.path.realpath(self.installed("share/hoardex/hxdata/languages/lang.cfg")))
            self.assertIsNone(first.poll(), "the first instance ended")

            second = run([self.program, os.path.join(work, "Books.hx")], env=env, timeout=60)
            self.assertEqual(second.returncode, 0, second.stdout)
            # The running window takes the handed-over file (it starts itself
            # again on it), and the second process has ended.
            handed = wait_for(lambda: 'doc.docName : "Books"' in log_text(), 90)
            self.assertTrue(handed, "the handed-over database did not open:\n" + log_text()[-4000:])
            self.assertEqual(log_text().count("Start HX"), 2, log_text()[-4000:])
        finally:
            for pid in processes_of(os.path.realpath(self.program)):
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            first.wait(30)
            log.close()
            screen.close()

    def test_debian_package(self):
        out = os.path.join(self.temp, "package")
        result = run(["cpack", "-G", "DEB", "-B", out], cwd=BUILD)
        self.assertEqual(result.returncode, 0, result.stdout)
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        self.assertEqual(len(debs), 1, os.listdir(out))
        deb = os.path.join(out, debs[0])
        contents = run(["dpkg-deb", "--contents", deb]).stdout
        for path in ["./usr/bin/hoardex", "./usr/libexec/hoardex/hoardex-picture-decoder",
                     "./usr/share/hoardex/hxdata/languages/lang.cfg",
                     f"./usr/share/applications/{APP_ID}.desktop", f"./usr/share/mime/packages/{APP_ID}.xml",
                     f"./usr/share/icons/hicolor/48x48/apps/{APP_ID}.png",
                     f"./usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
                     f"./usr/share/metainfo/{APP_ID}.metainfo.xml", "./usr/share/doc/hoardex/copyright"]:
            with self.subTest(path):
                self.assertRegex(contents, r"\s" + re.escape(path) + r"\n")
        depends = run(["dpkg-deb", "--field", deb, "Depends"]).stdout
        for package in ("fonts-font-awesome", "libjs-jquery", "libqt5webenginewidgets5", "libqt5core5a"):
            self.assertIn(package, depends)
        lint = run(["lintian", "--tag-display-limit", "0", deb])
        errors = [line for line in lint.stdout.splitlines() if line.startswith("E: ")]
        self.assertEqual(errors, [], lint.stdout)


def main():
    global BUILD
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
