#!/usr/bin/env python3
"""Holds connections to a port of this computer open without ever finishing
a request head, as another local process could.

    hold_connections.py PORT COUNT SECONDS

Opens COUNT connections to 127.0.0.1:PORT and sends each the first bytes of a
head. A connection the other side closes is opened again, up to 3 * COUNT
connections in all, at most COUNT / 10 a second. Prints "held N" once the first COUNT have been tried,
then keeps them until standard input closes or SECONDS have passed, and
prints "opened N closed-by-peer M" at the end.
"""
import os
import resource
import selectors
import socket
import sys
import time

PARTIAL_HEAD = b"CONNECT held.test:1 HTTP/1.1\r\nHost: held"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = count + 64
    if soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(want, hard), hard))
    selector = selectors.DefaultSelector()
    selector.register(sys.stdin, selectors.EVENT_READ, None)
    opened = 0
    closed = 0
    budget = 3 * count

    reopen = []  # closed, to be opened again when the pace allows

    def open_one():
        nonlocal opened
        if opened >= budget:
            return
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        opened += 1
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            return
        selector.register(s, selectors.EVENT_WRITE, "connecting")

    for _ in range(count):
        open_one()
    print("held %d" % opened, flush=True)
    end = time.monotonic() + seconds
    pace = max(1, count // 10)
    tick = time.monotonic()
    while time.monotonic() < end:
        if time.monotonic() - tick >= 1.0:
            tick = time.monotonic()
            for _ in range(min(pace, len(reopen))):
                reopen.pop()
                open_one()
        for key, events in selector.select(timeout=0.5):
            if key.data is None:
                if not os.read(sys.stdin.fileno(), 4096):
                    end = 0
                continue
            s = key.fileobj
            if key.data == "connecting":
                selector.unregister(s)
                if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                    s.close()
                    closed += 1
                    reopen.append(1)
                    continue
                try:
                    s.send(PARTIAL_HEAD)
                except OSError:
                    s.close()
                    closed += 1
                    reopen.append(1)
                    continue
                selector.register(s, selectors.EVENT_READ, "held")
            else:
                try:
                    data = s.recv(65536)
                except OSError:
                    data = b""
                if not data:
                    selector.unregister(s)
                    s.close()
                    closed += 1
                    reopen.append(1)
    print("opened %d closed-by-peer %d" % (opened, closed), flush=True)


if __name__ == "__main__":
    main()
