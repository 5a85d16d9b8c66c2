#!/usr/bin/env python3
"""A stand-in for the cloud drive's HTTP API, for tests and for trying the
program by hand. Standard library only.

    dropbox_fake.py --store DIR [--port N] [--tls CERT KEY] [--token T]...

Prints "PORT <n>" once it listens on 127.0.0.1. The drive's files live under
DIR ("/Hoardex/a.hxsync" is DIR/Hoardex/a.hxsync). One server answers the API,
content and sign-in paths.

It checks what the real service checks and the client relies on: bearer
tokens (401 with a JSON body), upload-session offsets (409
"incorrect_offset"), free space (409 "path/insufficient_space/"), existing
folders (409 "path/conflict/folder/"), missing paths (409
"path/not_found/").

Test control, all JSON:
    POST /_hx/rule    {"path", "status", "body", "headers", "count", "after", "drop",
                       "delay_ms", "chunk", "chunk_delay_ms", "content_type"}
                      answers that path with the given reply ("drop" closes
                      the connection without one) for "count" requests (-1:
                      for ever) once "after" requests have passed; "chunk"/"chunk_delay_ms" alone slow down the
                      normal answer.
    POST /_hx/config  {"allocated", "used", "tokens", "codes"}
    POST /_hx/reset   drops rules and the request log
    GET  /_hx/log     the requests so far
"""

import argparse
import hashlib
import json
import os
import shutil
import socket
import ssl
import sys
import tempfile
import threading
import time
import urllib.parse
import uuid
from datetime import datetime, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STATE = {
    "store": None,
    "sessions": None,
    "tokens": {"test-token"},
    "codes": {"good-code"},
    "issued_token": "test-token",
    "allocated": 2 * 1024 ** 3,
    "used": None,  # None: the bytes the store holds
    "rules": [],
    "log": [],
}
LOCK = threading.Lock()


def iso(ts):
    return datetime.fromtimestamp(ts, timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def local_path(path):
    """The store path for a drive path; None when it leaves the store."""
    parts = [p for p in path.split("/") if p]
    if any(p in (".", "..") for p in parts):
        return None
    return os.path.join(STATE["store"], *parts)


def store_bytes():
    total = 0
    for root, _dirs, files in os.walk(STATE["store"]):
        for name in files:
            total += os.path.getsize(os.path.join(root, name))
    return total


def metadata(path, local):
    st = os.stat(local)
    name = os.path.basename(local.rstrip("/"))
    display = "/" + "/".join(p for p in path.split("/") if p)
    entry = {"name": name, "path_lower": display.lower(), "path_display": display,
             "id": "id:" + hashlib.sha1(display.lower().encode()).hexdigest()[:16]}
    if os.path.isdir(local):
        entry = {".tag": "folder", **entry}
    else:
        with open(local, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        entry = {".tag": "file", **entry, "client_modified": iso(st.st_mtime),
                 "server_modified": iso(st.st_mtime), "rev": "%015x" % st.st_mtime_ns,
                 "size": st.st_size, "content_hash": digest}
    return entry


def conflict(summary, tag, extra=None):
    body = {"error_summary": summary, "error": {".tag": tag}}
    if extra:
        body["error"].update(extra)
    return 409, body


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    # Plumbing.

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        chunks = []
        while length > 0:
            chunk = self.rfile.read(min(length, 1 << 20))
            if not chunk:
                break
            chunks.append(chunk)
            length -= len(chunk)
        return b"".join(chunks)

    def reply(self, status, body, content_type="application/json", headers=None, chunk=0, chunk_delay=0.0):
        if isinstance(body, (dict, list)):
            body = json.dumps(body).encode()
        elif isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if chunk <= 0:
            self.wfile.write(body)
            return
        for start in range(0, len(body), chunk):
            self.wfile.write(body[start:start + chunk])
            self.wfile.flush()
            time.sleep(chunk_delay)

    def send_file(self, local, result, chunk, chunk_delay):
        size = os.path.getsize(local)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.send_header("Dropbox-API-Result", json.dumps(result))
        self.end_headers()
        step = chunk if chunk > 0 else 1 << 20
        with open(local, "rb") as f:
            while True:
                data = f.read(step)
                if not data:
                    break
                self.wfile.write(data)
                if chunk > 0:
                    self.wfile.flush()
                    time.sleep(chunk_delay)

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def take_rule(self, path):
        with LOCK:
            for rule in STATE["rules"]:
                if rule.get("path") == path and rule.get("count", 1) != 0 and rule.get("after", 0) > 0:
                    rule["after"] -= 1
                    return None
                if rule.get("path") == path and rule.get("count", 1) != 0:
                    if rule.get("count", 1) > 0:
                        rule["count"] = rule.get("count", 1) - 1
                    return dict(rule)
        return None

    def record(self, path, query, body):
        entry = {"method": self.command, "path": path, "query": query,
                 "authorization": self.headers.get("Authorization", ""),
                 "content_type": self.headers.get("Content-Type", ""), "length": len(body)}
        if len(body) <= 65536:
            entry["body"] = body.decode("utf-8", "replace")
        with LOCK:
            STATE["log"].append(entry)

    # Dispatch.

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        path = url.path
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        body = self.read_body()
        if path.startswith("/_hx/"):
            return self.control(path, body)
        self.record(path, url.query, body)
        rule = self.take_rule(path)
        chunk, chunk_delay = 0, 0.0
        if rule:
            if rule.get("delay_ms"):
                time.sleep(rule["delay_ms"] / 1000.0)
            if rule.get("drop"):
                return self.drop()
            if "status" in rule:
                return self.reply(rule["status"], rule.get("body", ""), rule.get("content_type", "application/json"),
                                  rule.get("headers"))
            chunk, chunk_delay = rule.get("chunk", 0), rule.get("chunk_delay_ms", 0) / 1000.0
        if path == "/oauth2/token":
            return self.token(body)
        if path == "/oauth2/authorize":
            return self.authorize_page(query)
        if path == "/1/oauth/request_token":
            return self.reply(200, "oauth_token_secret=s3cr3t&oauth_token=r3qu3st", "text/plain")
        if not self.authorised():
            return self.reply(401, {"error_summary": "invalid_access_token/...",
                                    "error": {".tag": "invalid_access_token"}})
        arg = None
        if "arg" in query:
            try:
                arg = json.loads(query["arg"][0])
            except ValueError:
                return self.reply(400, "Error in call: could not decode input as JSON", "text/plain")
        try:
            data = json.loads(body) if body and self.headers.get("Content-Type", "").startswith(
                "application/json") else {}
        except ValueError:
            return self.reply(400, "Error in call: could not decode input as JSON", "text/plain")
        handler = ROUTES.get(path)
        if not handler:
            return self.reply(404, "not found", "text/plain")
        return handler(self, data, arg, body, chunk, chunk_delay)

    def authorised(self):
        value = self.headers.get("Authorization", "")
        return value.startswith("Bearer ") and value[7:] in STATE["tokens"]

    def control(self, path, body):
        data = json.loads(body) if body else {}
        with LOCK:
            if path == "/_hx/rule":
                STATE["rules"].append(data)
            elif path == "/_hx/reset":
                STATE["rules"].clear()
                STATE["log"].clear()
            elif path == "/_hx/config":
                for key in ("allocated", "used"):
                    if key in data:
                        STATE[key] = data[key]
                if "tokens" in data:
                    STATE["tokens"] = set(data["tokens"])
                if "codes" in data:
                    STATE["codes"] = set(data["codes"])
            elif path == "/_hx/log":
                return self.reply(200, list(STATE["log"]))
        return self.reply(200, {"ok": True})

    # Signing in.

    def token(self, body):
        form = urllib.parse.parse_qs(body.decode(), keep_blank_values=True)
        code = form.get("code", [""])[0]
        if form.get("grant_type", [""])[0] != "authorization_code" or code not in STATE["codes"]:
            return self.reply(400, {"error_description": "code doesn't exist or has expired",
                                    "error": "invalid_grant"})
        token = STATE["issued_token"]
        with LOCK:
            STATE["tokens"].add(token)
        return self.reply(200, {"access_token": token, "token_type": "bearer", "uid": "12345",
                                "account_id": "dbid:AAH4f99T0taONIb-OurWxbNQ6ywGRopQngc"})

    def authorize_page(self, query):
        code = "hx-" + uuid.uuid4().hex[:12]
        with LOCK:
            STATE["codes"].add(code)
        client = query.get("client_id", [""])[0]
        page = ("<html><body><h1>Local test drive</h1><p>Application %s may use your files.</p>"
                "<p>Paste this code into the program:</p><pre id=\"code\">%s</pre></body></html>"
                % (client.replace("<", "&lt;"), code))
        return self.reply(200, page, "text/html")

    # Files.

    def list_folder(self, data, _arg, _body, _chunk, _delay):
        path = data.get("path", "")
        local = local_path(path)
        if local is None or not os.path.isdir(local):
            return self.reply(*conflict("path/not_found/..", "path", {"path": {".tag": "not_found"}}))
        entries = [metadata(path.rstrip("/") + "/" + name, os.path.join(local, name))
                   for name in sorted(os.listdir(local))]
        return self.reply(200, {"entries": entries, "cursor": "c" + uuid.uuid4().hex, "has_more": False})

    def get_metadata(self, data, _arg, _body, _chunk, _delay):
        path = data.get("path", "")
        local = local_path(path)
        if local is None or not os.path.exists(local) or local == STATE["store"]:
            return self.reply(*conflict("path/not_found/..", "path", {"path": {".tag": "not_found"}}))
        return self.reply(200, metadata(path, local))

    def create_folder(self, data, _arg, _body, _chunk, _delay):
        path = data.get("path", "")
        local = local_path(path)
        if local is None:
            return self.reply(*conflict("path/malformed_path/", "path"))
        if os.path.exists(local):
            return self.reply(*conflict("path/conflict/folder/..", "path", {"path": {".tag": "conflict"}}))
        os.makedirs(local)
        return self.reply(200, {"metadata": metadata(path, local)})

    def delete(self, data, _arg, _body, _chunk, _delay):
        path = data.get("path", "")
        local = local_path(path)
        if local is None or not os.path.exists(local):
            return self.reply(*conflict("path_lookup/not_found/..", "path_lookup"))
        result = metadata(path, local)
        if os.path.isdir(local):
            shutil.rmtree(local)
        else:
            os.remove(local)
        return self.reply(200, {"metadata": result})

    def account(self, *_):
        return self.reply(200, {"account_id": "dbid:AAH4f99T0taONIb-OurWxbNQ6ywGRopQngc",
                                "name": {"given_name": "Franz", "surname": "Ferdinand",
                                         "familiar_name": "Franz", "display_name": "Franz Ferdinand (Personal)",
                                         "abbreviated_name": "FF"},
                                "email": "franz@example.com", "email_verified": True, "disabled": False,
                                "locale": "en", "referral_link": "https://db.tt/ZITNuhtI", "is_paired": False,
                                "country": "US", "account_type": {".tag": "basic"}})

    def space_usage(self, *_):
        used = STATE["used"] if STATE["used"] is not None else store_bytes()
        return self.reply(200, {"used": used, "allocation": {".tag": "individual", "allocated": STATE["allocated"]}})

    def revisions(self, data, *_):
        path = data.get("path", "")
        local = local_path(path)
        if local is None or not os.path.isfile(local):
            return self.reply(*conflict("path/not_found/..", "path"))
        return self.reply(200, {"is_deleted": False, "entries": [metadata(path, local)]})

    def shared_link(self, data, *_):
        path = data.get("path", "")
        return self.reply(200, {".tag": "file", "url": "https://www.example.com/s/abc" + urllib.parse.quote(path),
                                "name": os.path.basename(path)})

    def download(self, _data, arg, _body, chunk, chunk_delay):
        path = (arg or {}).get("path", "")
        local = local_path(path)
        if local is None or not os.path.isfile(local):
            return self.reply(*conflict("path/not_found/..", "path"))
        return self.send_file(local, metadata(path, local), chunk, chunk_delay)

    # Upload sessions: each session's bytes are a file in the sessions folder.

    def session_file(self, session_id):
        if not session_id or not session_id.isalnum():
            return None
        return os.path.join(STATE["sessions"], session_id)

    def upload_start(self, _data, _arg, body, *_):
        session_id = uuid.uuid4().hex
        with open(os.path.join(STATE["sessions"], session_id), "wb") as f:
            f.write(body)
        return self.reply(200, {"session_id": session_id})

    def check_cursor(self, cursor):
        local = self.session_file(cursor.get("session_id", ""))
        if local is None or not os.path.exists(local):
            return None, conflict("not_found/", "not_found")
        have = os.path.getsize(local)
        if cursor.get("offset") != have:
            return None, conflict("incorrect_offset/", "incorrect_offset", {"correct_offset": have})
        return local, None

    def upload_append(self, _data, arg, body, *_):
        local, error = self.check_cursor((arg or {}).get("cursor", {}))
        if error:
            return self.reply(*error)
        with open(local, "ab") as f:
            f.write(body)
        return self.reply(200, "null")

    def commit(self, source, path, extra=b""):
        target = local_path(path)
        if target is None or not path.startswith("/"):
            return self.reply(*conflict("path/malformed_path/", "path"))
        size = os.path.getsize(source) + len(extra)
        used = STATE["used"] if STATE["used"] is not None else store_bytes()
        old = os.path.getsize(target) if os.path.isfile(target) else 0
        if used - old + size > STATE["allocated"]:
            return self.reply(*conflict("path/insufficient_space/..", "path"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        temporary = target + ".hxpart"
        shutil.copyfile(source, temporary)
        if extra:
            with open(temporary, "ab") as f:
                f.write(extra)
        os.replace(temporary, target)
        return self.reply(200, metadata(path, target))

    def upload_finish(self, _data, arg, body, *_):
        arg = arg or {}
        local, error = self.check_cursor(arg.get("cursor", {}))
        if error:
            return self.reply(*error)
        path = arg.get("commit", {}).get("path", "")
        return self.commit(local, path, body)

    def upload(self, _data, arg, body, *_):
        with tempfile.NamedTemporaryFile(dir=STATE["sessions"], delete=False) as f:
            f.write(body)
            name = f.name
        try:
            return self.commit(name, (arg or {}).get("path", ""))
        finally:
            os.remove(name)


ROUTES = {
    "/2/files/list_folder": Handler.list_folder,
    "/2/files/get_metadata": Handler.get_metadata,
    "/2/files/create_folder": Handler.create_folder,
    "/2/files/create_folder_v2": Handler.create_folder,
    "/2/files/delete": Handler.delete,
    "/2/files/delete_v2": Handler.delete,
    "/2/users/get_current_account": Handler.account,
    "/2/users/get_space_usage": Handler.space_usage,
    "/2/files/list_revisions": Handler.revisions,
    "/2/sharing/create_shared_link_with_settings": Handler.shared_link,
    "/2/sharing/modify_shared_link_settings": Handler.shared_link,
    "/2/files/download": Handler.download,
    "/2/files/upload_session/start": Handler.upload_start,
    "/2/files/upload_session/append_v2": Handler.upload_append,
    "/2/files/upload_session/finish": Handler.upload_finish,
    "/2/files/upload": Handler.upload,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--store", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--token", action="append", default=[])
    args = parser.parse_args()
    os.makedirs(args.store, exist_ok=True)
    STATE["store"] = os.path.abspath(args.store)
    STATE["sessions"] = tempfile.mkdtemp(prefix="hxfake-sessions-")
    if args.token:
        STATE["tokens"] = set(args.token)
        STATE["issued_token"] = args.token[0]
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        shutil.rmtree(STATE["sessions"], ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
