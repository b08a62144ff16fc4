#!/usr/bin/env python3
"""The sample portal: a small HTTPS server on 127.0.0.1 for tests and the demo.

It serves a folder of pages by path and query (see README.md), speaks TLS with a
throwaway CA made at start-up (plain HTTP is accepted on the same port too), can
misbehave on request for the fault tests, and logs every request line.

Python 3 standard library and the `openssl` command only.
"""

import argparse
import base64
import fnmatch
import json
import os
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import traceback
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CHUNK = 64 * 1024
STOP = threading.Event()  # set on SIGTERM: stalled handlers give up at once

# The fixed body of the "binary" fault: every byte value, NUL included.
BINARY_BODY = bytes(range(256)) * 16

# What a portal in maintenance serves instead of its pages.
MAINTENANCE_PAGE = ("<html><head><title>メンテナンス中</title></head><body>\n"
                    "<h1>ただいまメンテナンス中です</h1>\n"
                    "<p>ご迷惑をおかけしております。しばらくお待ちください。</p>\n"
                    "</body></html>\n").encode()

# The bodies of the bomb modes: one byte over and over, a page of nothing but
# line ends or of nothing but tag ends.
BOMB_UNITS = {"newline-bomb": b"\n", "gt-bomb": b">"}


def many_links_page(base, count):
    """A hair new-listing search page that reports and links `count` salons."""
    links = "".join(f'<a href="{base}/slnH{n:09d}/">salon {n}</a>\n' for n in range(count))
    return (f'<p><span class="numberOfResult">{count}</span>件</p>\n'
            f'</script><div class="conditionPriceContainer">\n{links}'
            '$(function(){});\n').encode()


def _der(data, at):
    """The tag, the content's start and the content's end of the DER element at `at`."""
    tag, length, at = data[at], data[at + 1], at + 2
    if length & 0x80:
        count = length & 0x7F
        length, at = int.from_bytes(data[at:at + count], "big"), at + count
    return tag, at, at + length


def full_length_signature(pem):
    """Whether both halves of the certificate's ECDSA P-256 signature take their
    32 bytes. Wine's verifier rejects a signature with a shorter half (about one
    signature in 128), so such a certificate is signed again."""
    with open(pem) as f:
        body = "".join(line for line in f if not line.startswith("-----"))
    cert = base64.b64decode(body)
    _, start, _ = _der(cert, 0)
    _, _, end = _der(cert, start)  # the signed part
    _, _, end = _der(cert, end)    # the signature's algorithm
    _, bits, _ = _der(cert, end)   # the signature, after its unused-bits byte
    _, first, _ = _der(cert, bits + 1)
    halves = []
    for _ in range(2):
        _, value, first = _der(cert, first)
        halves.append(cert[value:first].lstrip(b"\0"))
    return all(len(half) == 32 for half in halves)


def make_certificates(state, bad, days=2):
    """A throwaway CA and a server certificate for 127.0.0.1 and localhost, valid for
    `days`; with `bad`, also one that expired and one for another host."""
    ca_key, ca_pem = os.path.join(state, "ca.key"), os.path.join(state, "ca.pem")
    key, csr, pem = (os.path.join(state, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(state, "server.ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                # Windows' TLS layer matches a certificate's DNS names only, never its
                # addresses: 127.0.0.1 is named both ways.
                "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\n")
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    def run(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)

    def sign(out, *args):
        """Runs the openssl command that writes the certificate `out` until its
        signature suits every client the tests use."""
        while True:
            run(*args)
            if full_length_signature(out):
                return
    sign(ca_pem, "req", "-x509", *ec, "-keyout", ca_key, "-out", ca_pem, "-days", str(days),
        "-subj", "/CN=Kelmora Sample Portal CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
    sign(pem, "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
        "-out", pem, "-days", str(days), "-extfile", ext)
    if not bad:
        return ca_pem, key, {"good": pem}

    # Two certificates the client must refuse, from the same CA and with the same
    # key: one that expired long ago, one for another host.
    expired, wrong_host = (os.path.join(state, n) for n in ("expired.pem", "wrong-host.pem"))
    ca_conf = os.path.join(state, "ca.conf")
    open(os.path.join(state, "index.txt"), "w").close()
    with open(ca_conf, "w") as f:
        f.write(f"[ca]\ndefault_ca=portal\n[portal]\ndatabase={state}/index.txt\n"
                f"new_certs_dir={state}\nserial={state}/ca.srl\ndefault_md=sha256\n"
                "policy=any\nunique_subject=no\n[any]\ncommonName=supplied\n")
    sign(expired, "ca", "-batch", "-notext", "-config", ca_conf, "-cert", ca_pem, "-keyfile", ca_key,
        "-in", csr, "-out", expired, "-extfile", ext,
        "-startdate", "20200101000000Z", "-enddate", "20200102000000Z")
    wrong_ext = os.path.join(state, "wrong-host.ext")
    with open(wrong_ext, "w") as f:
        f.write("basicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:wrong-host.example\n")
    sign(wrong_host, "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAserial",
        os.path.join(state, "ca.srl"), "-out", wrong_host, "-days", str(days), "-extfile",
        wrong_ext)
    return ca_pem, key, {"good": pem, "expired": expired, "wrong_host": wrong_host}


def made_certificates(folder, bad):
    """The certificates that --make-certificates wrote into `folder`."""
    names = {"good": "server.pem", "expired": "expired.pem", "wrong_host": "wrong-host.pem"}
    certificates = {name: os.path.join(folder, file) for name, file in names.items()
                    if bad or name == "good"}
    return os.path.join(folder, "ca.pem"), os.path.join(folder, "server.key"), certificates


def write_atomically(path, text):
    temp = path + ".tmp"
    with open(temp, "w") as f:
        f.write(text)
    os.replace(temp, path)


class Portal:
    """What the handlers share: the page folder, the faults and the request log."""

    def __init__(self, root, state, faults_file, fixed_faults, latency, requests_per_connection):
        self.default_root = os.path.realpath(root)
        self.site_path = os.path.join(state, "site.txt")
        self.faults_file = faults_file
        self.fixed_faults = fixed_faults
        self.latency = latency  # one round trip, in seconds
        self.requests_per_connection = requests_per_connection
        self.bad_connections_path = os.path.join(state, "bad-certificate-connections.log")
        self.maintenance_path = os.path.join(state, "maintenance.log")
        self.log_path = os.path.join(state, "requests.log")
        self.log_lock = threading.Lock()
        open(self.log_path, "w").close()
        self.base = self.http_base = ""
        self.connections = 0
        self.requests = 0
        self.counts = {}  # (target, mode) -> requests seen, for the counting modes
        self.maintenance_since = {}  # mode -> when its maintenance began (monotonic)

    def next_connection(self):
        with self.log_lock:
            self.connections += 1
            return self.connections

    def log(self, method, target, agent, connection):
        """Logs a request; returns how many requests came before it."""
        values = (method, target, agent or "", str(connection))
        line = "\t".join(v.replace("\t", " ") for v in values)
        with self.log_lock, open(self.log_path, "a", encoding="utf-8", errors="replace") as f:
            f.write(line + "\n")
            self.requests += 1
            return self.requests - 1

    def log_bad_connection(self, listener):
        with self.log_lock, open(self.bad_connections_path, "a") as f:
            f.write(listener + "\n")

    def count(self, target, mode):
        """How many requests for `target` came before this one under `mode`."""
        with self.log_lock:
            seen = self.counts.get((target, mode), 0)
            self.counts[(target, mode)] = seen + 1
            return seen

    def in_maintenance(self, mode, due, seconds, target):
        """Whether a request is answered by the maintenance of `mode`, which is
        `due` from its request on and lasts `seconds` from its first answer (for
        ever when 0); each such answer is logged."""
        if not due:
            return False
        with self.log_lock:
            since = self.maintenance_since.setdefault(mode, time.monotonic())
            if seconds > 0 and time.monotonic() - since >= seconds:
                return False
            with open(self.maintenance_path, "a", encoding="utf-8", errors="replace") as f:
                f.write(target + "\n")
            return True

    def fault(self, target):
        """The fault mode for a request, re-read from the faults file every time."""
        faults = dict(self.fixed_faults)
        try:
            with open(self.faults_file, encoding="utf-8") as f:
                faults.update(json.load(f))
        except (OSError, ValueError):
            pass
        path = target.split("?", 1)[0]
        mode = faults.get(target) or faults.get(path)
        # Keys with wildcards ("/kr/slnH*") match paths, in the file's order.
        for key, value in faults.items():
            if mode:
                break
            if key != "*" and "*" in key and fnmatch.fnmatchcase(path, key):
                mode = value
        return mode or faults.get("*") or ""

    @property
    def root(self):
        """The folder served: the one STATE/site.txt names (re-read on every
        request, so that a test can change the site between two runs), else --root."""
        try:
            with open(self.site_path, encoding="utf-8") as f:
                named = f.read().strip()
            if named:
                return os.path.realpath(named)
        except OSError:
            pass
        return self.default_root

    def routes(self):
        routes = {}
        try:
            with open(os.path.join(self.root, "routes.tsv"), encoding="utf-8") as f:
                for line in f:
                    parts = line.rstrip("\r\n").split("\t")
                    if len(parts) == 2 and parts[0] and not parts[0].startswith("#"):
                        routes[parts[0]] = parts[1]
        except OSError:
            pass
        return routes

    def inside_root(self, relative):
        root = self.root
        path = os.path.realpath(os.path.join(root, relative))
        return path if path == root or path.startswith(root + os.sep) else None

    def page(self, target):
        """The file for a request target, or None."""
        routed = self.routes().get(target)
        if routed is not None:
            path = self.inside_root(routed)
        elif "?" in target:
            return None
        else:
            relative = urllib.parse.unquote(target).lstrip("/")
            if relative == "" or relative.endswith("/"):
                relative += "index.html"
            path = self.inside_root(relative)
        return path if path and os.path.isfile(path) else None

    def body(self, path):
        with open(path, "rb") as f:
            data = f.read()
        return data.replace(b"@@BASE@@", self.base.encode()).replace(
            b"@@HTTPBASE@@", self.http_base.encode())


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive; --close makes it one request per connection
    server_version = "SamplePortal/1"
    # Headers and body go out in separate writes: without this, on a kept
    # connection the body waits for the client's delayed acknowledgement (40 ms).
    disable_nagle_algorithm = True

    def log_message(self, format, *args):
        pass  # the request log below is the record

    def setup(self):
        super().setup()
        self.connection_number = self.server.portal.next_connection()
        self.served = 0

    def handle_one_request(self):
        super().handle_one_request()
        self.served += 1
        limit = self.server.portal.requests_per_connection
        if limit and self.served >= limit:
            self.close_connection = True  # unannounced, as a server's idle timeout would

    def do_GET(self):
        portal = self.server.portal
        earlier = portal.log(self.command, self.path, self.headers.get("User-Agent"),
                             self.connection_number)
        mode = portal.fault(self.path)
        name, _, argument = mode.partition(":")
        if portal.latency:
            time.sleep(portal.latency / 2)

        if name == "silent-after":  # the whole portal stops answering after N requests
            if earlier >= int(argument):
                return self.drop()
            name = ""
        elif name == "flaky":  # fails N times (a status or "reset"), then answers
            times, _, how = argument.partition(":")
            if portal.count(self.path, mode) < int(times):
                if how == "reset":
                    return self.drop()
                status = int(how or "503")
                return self.send_body(status, self.error_page(status))
            name = ""
        elif name == "retry-after":  # STATUS (503) with Retry-After VALUE, N times (default always)
            value, _, rest = argument.partition(":")
            times, _, status = rest.partition(":")
            if not times or portal.count(self.path, mode) < int(times):
                status = int(status or "503")
                body = self.error_page(status)
                self.send_head(status, len(body), extra={"Retry-After": value})
                return self.wfile.write(body)
            name = ""
        elif name == "maintenance":  # after N requests, 503 for S seconds (or for ever)
            after, _, rest = argument.partition(":")
            seconds, _, retry_after = rest.partition(":")
            if portal.in_maintenance(mode, earlier >= int(after), float(seconds or "0"),
                                     self.path):
                body = MAINTENANCE_PAGE
                self.send_head(503, len(body),
                               extra={"Retry-After": retry_after} if retry_after else None)
                return self.wfile.write(body)
            name = ""

        page = portal.page(self.path)
        body = portal.body(page) if page else None
        if name == "hang":  # accept the request and never answer
            self.wait_for_stop()
        elif name == "redirect-loop":
            self.send_redirect(self.path)
        elif name == "redirect":
            self.send_redirect(argument)
        elif name == "downgrade":  # from https to the same target over plain http
            self.send_redirect(portal.http_base + self.path)
        elif name in ("status-404", "status-500", "status"):
            status = int(argument if name == "status" else name[-3:])
            self.send_body(status, body or self.error_page(status))
        elif name == "maintenance-page":  # the maintenance page, served as a page
            self.send_body(200, MAINTENANCE_PAGE)
        elif name == "empty":
            self.send_body(200, b"")
        elif name == "binary":
            self.send_body(200, BINARY_BODY, "application/octet-stream")
        elif name in ("huge", "huge-unsized"):
            self.send_huge(int(argument or "100") * 1024 * 1024, name == "huge")
        elif name in BOMB_UNITS:
            # BOMB:MB, or BOMB:MB:after-page for the page's own body followed by the
            # bomb, MB in all.
            megabytes, _, where = argument.partition(":")
            head = body if where == "after-page" and body else b""
            self.send_huge(int(megabytes or "16") * 1024 * 1024 - len(head), True,
                           BOMB_UNITS[name], head)
        elif name == "many-links":
            self.send_body(200, many_links_page(portal.base, int(argument or "80000")))
        elif body is None:
            self.send_body(404, self.error_page(404))
        elif name in ("close-mid-body", "reset-mid-body", "stall"):
            self.send_head(200, len(body))
            self.wfile.write(body[: max(1, len(body) // 2)])
            self.wfile.flush()
            self.close_connection = True  # the rest of the body never comes
            if name == "stall":
                self.wait_for_stop()
            elif name == "reset-mid-body":
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                           b"\x01\x00\x00\x00\x00\x00\x00\x00")
        elif name in ("slow", "drip"):
            # slow:MS sends 16 bytes every MS ms; drip:N sends N bytes a second, one at a time.
            piece, delay = (16, float(argument or "100") / 1000) if name == "slow" else (
                1, 1 / float(argument or "2"))
            self.send_head(200, len(body))
            for i in range(0, len(body), piece):
                if STOP.is_set():
                    break
                self.wfile.write(body[i:i + piece])
                self.wfile.flush()
                time.sleep(delay)
            self.close_connection = True  # the client may have given up part-way
        else:
            self.send_body(200, body)

    def drop(self):
        """Closes the connection without an answer."""
        self.close_connection = True
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                   b"\x01\x00\x00\x00\x00\x00\x00\x00")

    @staticmethod
    def error_page(status):
        text = HTTPStatus(status).phrase if status in HTTPStatus._value2member_map_ else "Error"
        return f"<html><head><title>{status} {text}</title></head><body><h1>{text}</h1></body></html>\n".encode()

    def send_head(self, status, length, content_type="text/html; charset=UTF-8", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for key, value in (extra or {}).items():
            self.send_header(key, value)
        if length is not None:
            self.send_header("Content-Length", str(length))
        else:  # without a length the body ends where the connection does
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()

    def send_body(self, status, body, content_type="text/html; charset=UTF-8"):
        self.send_head(status, len(body), content_type)
        self.wfile.write(body)

    def send_redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def send_huge(self, size, sized, unit=b"<p>" + b"x" * 60 + b"</p>\n", head=b""):
        self.send_head(200, len(head) + size if sized else None)
        self.wfile.write(head)
        block = unit * (CHUNK // len(unit))
        sent = 0
        while sent < size and not STOP.is_set():
            piece = block[: size - sent]
            self.wfile.write(piece)
            sent += len(piece)

    def wait_for_stop(self):
        # Hold the connection until the client gives up or the server stops.
        self.close_connection = True
        self.wfile.flush()
        self.connection.settimeout(0.2)
        while not STOP.is_set():
            try:
                if self.connection.recv(1) == b"":
                    return
            except socket.timeout:
                continue
            except OSError:
                return


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, portal, tls, name):
        super().__init__(address, Handler)
        self.portal, self.tls, self.name = portal, tls, name

    def finish_request(self, request, client_address):
        # TLS or plain HTTP on the same port, told apart by the first byte (a TLS
        # handshake record starts with 0x16); the handshake runs in the request's
        # own thread so that a client that stops half-way holds up nobody else.
        connection = request
        try:
            if self.portal.latency:  # the client's handshake takes one round trip
                time.sleep(self.portal.latency)
            request.settimeout(30)
            first = request.recv(1, socket.MSG_PEEK)
            if first == b"\x16":
                if self.name != "good":
                    self.portal.log_bad_connection(self.name)
                connection = self.tls.wrap_socket(request, server_side=True)
            if first:
                connection.settimeout(None)
                Handler(connection, client_address, self)
        except OSError:
            pass  # ssl.SSLError included: a refused handshake is the client's choice
        finally:
            if connection is not request:
                connection.close()

    def handle_error(self, request, client_address):
        # A client that went away is no error of the server; anything else (a bad
        # fault argument, a bug) goes to standard error.
        if not isinstance(sys.exc_info()[1], OSError):
            traceback.print_exc()


def main():
    parser = argparse.ArgumentParser(description="Sample portal for tests and the demo.")
    parser.add_argument("--make-certificates", metavar="FOLDER",
                        help="only write a CA and every certificate into FOLDER (valid for "
                             "ten years), for --certificates, and end")
    parser.add_argument("--root", help="folder of pages")
    parser.add_argument("--state", help="folder for certificates, logs, ready file")
    parser.add_argument("--certificates", metavar="FOLDER",
                        help="use the certificates of --make-certificates in FOLDER instead "
                             "of making new ones in STATE")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--faults", help="faults file (default: STATE/faults.json)")
    parser.add_argument("--fault", action="append", default=[], metavar="TARGET=MODE",
                        help="a fixed fault mode for a path or path?query")
    parser.add_argument("--latency-ms", type=float, default=0, metavar="N",
                        help="round-trip time to simulate: each new connection waits N ms, "
                             "each response N/2 ms")
    parser.add_argument("--requests-per-connection", type=int, default=0, metavar="N",
                        help="close a connection, unannounced, after N requests")
    parser.add_argument("--bad-certificates", action="store_true",
                        help="also serve the site behind an expired and a wrong-host certificate")
    parser.add_argument("--close", action="store_true",
                        help="HTTP/1.0: one request per connection")
    args = parser.parse_args()
    if args.make_certificates:
        os.makedirs(args.make_certificates, exist_ok=True)
        make_certificates(os.path.realpath(args.make_certificates), True, days=3650)
        return 0
    if not args.root or not args.state:
        parser.error("--root and --state are required")

    os.makedirs(args.state, exist_ok=True)
    state = os.path.realpath(args.state)
    fixed = dict(f.split("=", 1) for f in args.fault)
    portal = Portal(args.root, state, args.faults or os.path.join(state, "faults.json"), fixed,
                    args.latency_ms / 1000, args.requests_per_connection)
    if args.close:
        Handler.protocol_version = "HTTP/1.0"
    if args.certificates:
        ca_pem, key, certificates = made_certificates(os.path.realpath(args.certificates),
                                                      args.bad_certificates)
    else:
        ca_pem, key, certificates = make_certificates(state, args.bad_certificates)
    servers = {}
    for name, cert in certificates.items():
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(cert, key)
        servers[name] = Server(("127.0.0.1", args.port if name == "good" else 0), portal, tls,
                               name)
    server = servers["good"]
    port = server.server_address[1]
    portal.base = f"https://127.0.0.1:{port}"
    portal.http_base = f"http://127.0.0.1:{port}"
    # The same site behind the certificates a client must refuse.
    for name, other in servers.items():
        if other is not server:
            threading.Thread(target=other.serve_forever, kwargs={"poll_interval": 0.1},
                             daemon=True).start()

    def stop(signum, frame):
        STOP.set()
        for each in servers.values():
            threading.Thread(target=each.shutdown).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    ready = {"port": port, "base": portal.base, "http_base": portal.http_base,
             "ca_file": ca_pem, "requests_log": portal.log_path, "pid": os.getpid()}
    for name in set(servers) - {"good"}:
        ready[name + "_base"] = f"https://127.0.0.1:{servers[name].server_address[1]}"
    write_atomically(os.path.join(state, "ready.json"), json.dumps(ready))
    print(f"sample portal on {portal.base} (CA {ca_pem})", flush=True)
    server.serve_forever(poll_interval=0.1)
    for each in servers.values():
        each.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
