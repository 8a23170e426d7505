#!/usr/bin/env python3
"""A small HTTP stub for the HTTP client tests: Basic and Digest challenges,
a redirect, answers to requests sent through it as a proxy, an echo of any
method's request, texts in declared charsets, JSON, a picture, and answers
over the client's limits.
Usage: stub_server.py PORT (prints "ready" once it listens)."""
import base64
import hashlib
import http.server
import json
import struct
import sys
import zlib

USER, PASSWORD, REALM, NONCE = "ann", "pw", "stub", "0123456789abcdef"


def png_1x1():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00"))
            + chunk(b"IEND", b""))


# Path: (content type, body bytes).
FIXED = {
    "/latin1": ("text/plain; charset=ISO-8859-1", "caf\u00e9 cr\u00e8me".encode("latin-1")),
    "/utf16": ("text/plain; charset=UTF-16", "\u00e9t\u00e9".encode("utf-16")),
    "/declared": ("text/html", '<html><head><meta charset="windows-1252"></head>\u20ac</html>'.encode("cp1252")),
    "/json": ("application/json", b'{"name":"ann","n":[1,2,3]}'),
    "/json-array": ("application/json", b'[1,"two"]'),
    "/json-bad": ("application/json", b'{"name":'),
    "/png": ("image/png", png_1x1()),
    "/empty-png": ("image/png", b""),
    "/bytes": ("application/octet-stream", bytes(range(256))),
}


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def digest_ok(self, header):
        if not header.startswith("Digest "):
            return False
        fields = {}
        for part in header[7:].split(","):
            if "=" in part:
                k, v = part.strip().split("=", 1)
                fields[k] = v.strip('"')
        ha1 = md5(f"{USER}:{REALM}:{PASSWORD}")
        ha2 = md5(f"{self.command}:{fields.get('uri', '')}")
        expected = md5(f"{ha1}:{NONCE}:{fields.get('nc', '')}:{fields.get('cnonce', '')}:auth:{ha2}")
        return fields.get("username") == USER and fields.get("response") == expected

    def send_bytes(self, status, content_type, data, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def echo(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        answer = {"method": self.command, "type": self.headers.get("Content-Type", ""),
                  "body": base64.b64encode(body).decode(), "x": self.headers.get("X-Test", "")}
        self.send_bytes(200, "application/json; charset=utf-8", json.dumps(answer).encode(), [("X-Echo", "yes")])

    def do_POST(self):
        self.echo()

    do_PUT = do_PATCH = do_DELETE = do_POST

    def do_GET(self):
        if self.path == "/echo":
            return self.echo()
        if self.path in FIXED:
            content_type, data = FIXED[self.path]
            return self.send_bytes(200, content_type, data)
        if self.path == "/huge-header":
            return self.send_bytes(200, "text/plain", b"x", [(f"X-Big-{i}", "y" * 40000) for i in range(7)])
        if self.path == "/huge-body":
            return self.send_bytes(200, "text/plain", b"z" * 3000000)
        if self.path.startswith("http://"):
            return self.answer(200, "proxied " + self.path)
        auth = self.headers.get("Authorization", "")
        if self.path == "/basic":
            good = "Basic " + base64.b64encode(f"{USER}:{PASSWORD}".encode()).decode()
            if auth == good:
                return self.answer(200, "basic ok")
            return self.answer(401, "no", [("WWW-Authenticate", f'Basic realm="{REALM}"')])
        if self.path == "/digest":
            if self.digest_ok(auth):
                return self.answer(200, "digest ok")
            return self.answer(401, "no", [("WWW-Authenticate",
                                            f'Digest realm="{REALM}", qop="auth", nonce="{NONCE}", algorithm=MD5')])
        if self.path == "/redirect":
            return self.answer(302, "", [("Location", "/target")])
        if self.path == "/target":
            return self.answer(200, "target reached")
        return self.answer(404, "missing")


server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
print("ready", flush=True)
server.serve_forever()
