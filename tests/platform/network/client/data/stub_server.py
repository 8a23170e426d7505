#!/usr/bin/env python3
"""A small HTTP stub for the HTTP client tests: Basic and Digest challenges,
a redirect, and answers to requests sent through it as a proxy.
Usage: stub_server.py PORT (prints "ready" once it listens)."""
import base64
import hashlib
import http.server
import sys

USER, PASSWORD, REALM, NONCE = "ann", "pw", "stub", "0123456789abcdef"


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        data = body.encode()
        self.send_response(status)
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

    def do_GET(self):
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
