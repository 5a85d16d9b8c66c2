#!/usr/bin/env python3
"""Watches what a program sends inside a private network namespace.

Run as the first process of a namespace made with
`unshare --net --mount --fork`: it brings the loopback up (with multicast,
so multicast DNS to 224.0.0.251 stays on it), puts a resolv.conf naming
127.0.0.1 over /etc/resolv.conf (in the private mount namespace only),
serves DNS on 127.0.0.1:53 (UDP and TCP; every A query is answered
127.0.0.1, every other one with no record), listens on the given UDP and
TCP ports and on multicast DNS, runs the command, and writes a JSON log:

  queries     [[name, type], ...]        every DNS query received
  datagrams   [[port, peer, bytes], ...] every datagram to a watched port
  connections [[port, peer], ...]        every TCP connection to a watched port
  udpSent     UDP datagrams the namespace sent while the command ran
  dnsDatagrams  of those, the queries and answers of the name server
  exitCode    the command's

usage: netwatch.py LOG UDP_PORTS TCP_PORTS -- COMMAND...
(ports separated by commas)
"""

import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading

lock = threading.Lock()
log = {"queries": [], "datagrams": [], "connections": []}
dns_datagrams = [0]


def record(key, entry):
    with lock:
        log[key].append(entry)


def udp_sent():
    total = 0
    for path, tag in (("/proc/net/snmp", "Udp:"), ("/proc/net/snmp6", None)):
        try:
            with open(path) as f:
                lines = f.read().splitlines()
        except OSError:
            continue
        if tag:
            rows = [l.split() for l in lines if l.startswith(tag)]
            if len(rows) >= 2:
                total += int(rows[1][rows[0].index("OutDatagrams")])
        else:
            for l in lines:
                parts = l.split()
                if len(parts) == 2 and parts[0] == "Udp6OutDatagrams":
                    total += int(parts[1])
    return total


def parse_question(message):
    labels = []
    at = 12
    while at < len(message):
        length = message[at]
        at += 1
        if length == 0:
            break
        labels.append(message[at:at + length].decode("ascii", "replace"))
        at += length
    qtype = struct.unpack(">H", message[at:at + 2])[0] if at + 2 <= len(message) else 0
    return ".".join(labels), qtype, at + 4


def answer(message):
    name, qtype, end = parse_question(message)
    record("queries", [name, {1: "A", 28: "AAAA"}.get(qtype, str(qtype))])
    ident = message[:2]
    question = message[12:end]
    answers = b""
    if qtype == 1:
        answers = b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 5, 4) + socket.inet_aton("127.0.0.1")
    header = ident + struct.pack(">HHHHH", 0x8180, 1, 1 if answers else 0, 0, 0)
    return header + question + answers


def serve_dns_udp(sock):
    while True:
        try:
            message, peer = sock.recvfrom(4096)
        except OSError:
            return
        with lock:
            dns_datagrams[0] += 1
        if len(message) < 12:
            continue
        sock.sendto(answer(message), peer)
        with lock:
            dns_datagrams[0] += 1


def serve_dns_tcp(server):
    while True:
        try:
            conn, _ = server.accept()
        except OSError:
            return
        with conn:
            try:
                size = struct.unpack(">H", conn.recv(2))[0]
                message = b""
                while len(message) < size:
                    part = conn.recv(size - len(message))
                    if not part:
                        break
                    message += part
                reply = answer(message)
                conn.sendall(struct.pack(">H", len(reply)) + reply)
            except (OSError, struct.error):
                pass


def watch_udp(sock, port):
    while True:
        try:
            data, peer = sock.recvfrom(65536)
        except OSError:
            return
        record("datagrams", [port, "%s:%d" % peer[:2], len(data)])


def watch_tcp(server, port):
    while True:
        try:
            conn, peer = server.accept()
        except OSError:
            return
        record("connections", [port, "%s:%d" % peer[:2]])
        conn.close()


def start(target, *args):
    threading.Thread(target=target, args=args, daemon=True).start()


def main():
    split = sys.argv.index("--")
    log_path, udp_ports, tcp_ports = sys.argv[1:split]
    command = sys.argv[split + 1:]
    ports = lambda text: [int(p) for p in text.split(",") if p]

    for step in (["ip", "link", "set", "lo", "up"], ["ip", "link", "set", "lo", "multicast", "on"],
                 ["ip", "route", "add", "224.0.0.0/4", "dev", "lo"]):
        subprocess.run(step, check=True)
    resolv = tempfile.NamedTemporaryFile("w", suffix=".resolv.conf", delete=False)
    resolv.write("nameserver 127.0.0.1\noptions attempts:1 timeout:2\n")
    resolv.close()
    subprocess.run(["mount", "--bind", resolv.name, "/etc/resolv.conf"], check=True)

    dns_udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    dns_udp.bind(("127.0.0.1", 53))
    start(serve_dns_udp, dns_udp)
    dns_tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    dns_tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    dns_tcp.bind(("127.0.0.1", 53))
    dns_tcp.listen(16)
    start(serve_dns_tcp, dns_tcp)
    for port in ports(udp_ports):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind(("127.0.0.1", port))
        start(watch_udp, sock, port)
    mdns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    mdns.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    mdns.bind(("0.0.0.0", 5353))
    mdns.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                    socket.inet_aton("224.0.0.251") + socket.inet_aton("127.0.0.1"))
    start(watch_udp, mdns, 5353)
    for port in ports(tcp_ports):
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind(("127.0.0.1", port))
        server.listen(64)
        start(watch_tcp, server, port)

    before = udp_sent()
    env = dict(os.environ, HX_PRIVATE_NETWORK="1")
    code = subprocess.run(command, env=env).returncode
    with lock:
        log["udpSent"] = udp_sent() - before
        log["dnsDatagrams"] = dns_datagrams[0]
        log["exitCode"] = code
        with open(log_path, "w") as f:
            json.dump(log, f, indent=1)
    os.unlink(resolv.name)
    sys.exit(code)


if __name__ == "__main__":
    main()
