#!/usr/bin/env python3
"""A small HTTPS file server on 127.0.0.1 for the template gallery tests.

Usage: https_server.py FOLDER CERT KEY
Serves FOLDER (the query part of an address is ignored), prints the port it
listens on as its first line, and serves until it is killed. Every request
path is appended to FOLDER/requests.log. A path that holds "flood" gets a
body without end, sent as fast as the peer takes it; one that holds
"trickle" gets one byte a second.
"""
import functools
import http.server
import os
import ssl
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        # Once per answered request, errors included.
        with open(os.path.join(self.directory, "requests.log"), "a", encoding="utf-8") as log:
            log.write(self.path + "\n")

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        if "trickle" in self.path:
            # One byte a second of an announced 100.
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            try:
                for _ in range(100):
                    self.wfile.write(b"t")
                    self.wfile.flush()
                    time.sleep(1)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
                pass
            return
        if "flood" not in self.path:
            super().do_GET()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        piece = b"f" * (64 * 1024)
        try:
            while True:
                self.wfile.write(piece)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass


def main():
    folder, cert, key = sys.argv[1:4]
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
