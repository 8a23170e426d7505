#!/usr/bin/env python3
"""A scripted SMTP sink for the mail tests.

It listens on 127.0.0.1 at a port the kernel picks and prints "PORT <n>" on
its standard output once it accepts connections. Every line a client sends
is appended to the --log file (raw, one per line, prefixed with the number
of its connection), and every message received is saved as msg-<n>.eml in
--out. --script names a JSON object whose keys are command verbs ("MAIL",
"RCPT", "DATA", "DOT" for the end of a message, "EHLO", "GREETING") and
whose values are the reply to give instead of the normal one; the special
values "LONG" (a reply line of 5000 bytes) and "NOCODE" (a line without a
code) send broken replies. --cert/--key offer STARTTLS with that
certificate. --user/--password accept AUTH PLAIN, LOGIN and CRAM-MD5.
"""
import argparse
import base64
import hashlib
import hmac
import json
import os
import socket
import ssl
import sys
import threading


def tls_context():
    """The sink's own TLS protocols and ciphers, not those its Python was
    built with or its machine configures."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.set_ciphers("ECDHE+AESGCM:ECDHE+CHACHA20")
    return context


class Session:
    def __init__(self, conn, number, args, script, lock):
        self.conn = conn
        self.number = number
        self.args = args
        self.script = script
        self.lock = lock
        self.buffer = b""
        self.tls = False

    def send(self, line):
        self.conn.sendall(line.encode() + b"\r\n")

    def reply(self, verb, normal):
        chosen = self.script.get(verb, normal)
        if chosen == "LONG":
            self.send("250 " + "x" * 5000)
        elif chosen == "NOCODE":
            self.send("hello there")
        else:
            for line in chosen.split("\n"):
                self.send(line)
        return chosen

    def readline(self):
        while b"\n" not in self.buffer:
            chunk = self.conn.recv(65536)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.rstrip(b"\r")

    def log(self, text):
        with self.lock:
            with open(self.args.log, "a", encoding="utf-8", errors="replace") as f:
                f.write("%d %s\n" % (self.number, text))

    def run(self):
        self.reply("GREETING", "220 sink ready")
        mail_from = None
        rcpts = []
        while True:
            raw = self.readline()
            if raw is None:
                return
            text = raw.decode("utf-8", "replace")
            self.log(text)
            verb = text.split(" ", 1)[0].upper()
            if verb == "EHLO":
                lines = ["250-sink"]
                if self.args.cert and not self.tls:
                    lines.append("250-STARTTLS")
                if self.args.user:
                    lines.append("250-AUTH PLAIN LOGIN CRAM-MD5")
                lines.append("250 8BITMIME")
                self.reply("EHLO", "\n".join(lines))
            elif verb == "HELO":
                self.reply("HELO", "250 sink")
            elif verb == "STARTTLS" and self.args.cert and not self.tls:
                self.send("220 go ahead")
                context = tls_context()
                context.load_cert_chain(self.args.cert, self.args.key)
                self.conn = context.wrap_socket(self.conn, server_side=True)
                self.tls = True
                self.buffer = b""
                self.log("TLS")
            elif verb == "AUTH":
                self.auth(text)
            elif verb == "MAIL":
                mail_from = text
                rcpts = []
                self.reply("MAIL", "250 ok")
            elif verb == "RCPT":
                rcpts.append(text)
                self.reply("RCPT", "250 ok")
            elif verb == "DATA":
                chosen = self.reply("DATA", "354 go on")
                if not chosen.startswith("354"):
                    continue
                data = []
                while True:
                    line = self.readline()
                    if line is None:
                        return
                    if line == b".":
                        break
                    if line.startswith(b".."):
                        line = line[1:]
                    data.append(line)
                with self.lock:
                    count = len([n for n in os.listdir(self.args.out) if n.endswith(".eml")])
                    with open(os.path.join(self.args.out, "msg-%d.eml" % (count + 1)), "wb") as f:
                        f.write(b"\r\n".join(data) + b"\r\n")
                self.reply("DOT", "250 queued")
            elif verb == "RSET":
                self.reply("RSET", "250 ok")
            elif verb == "NOOP":
                self.send("250 ok")
            elif verb == "QUIT":
                self.reply("QUIT", "221 bye")
                return
            else:
                self.send("500 unknown command")

    def auth(self, text):
        parts = text.split(" ")
        mech = parts[1].upper() if len(parts) > 1 else ""
        ok = False
        if mech == "PLAIN":
            token = parts[2] if len(parts) > 2 else ""
            fields = base64.b64decode(token).split(b"\0")
            ok = len(fields) == 3 and fields[1].decode() == self.args.user and fields[2].decode() == self.args.password
        elif mech == "LOGIN":
            self.send("334 " + base64.b64encode(b"Username:").decode())
            user = base64.b64decode(self.readline() or b"").decode()
            self.send("334 " + base64.b64encode(b"Password:").decode())
            password = base64.b64decode(self.readline() or b"").decode()
            ok = user == self.args.user and password == self.args.password
        elif mech == "CRAM-MD5":
            challenge = b"<1896.697170952@sink>"
            self.send("334 " + base64.b64encode(challenge).decode())
            answer = base64.b64decode(self.readline() or b"").decode()
            user, _, digest = answer.partition(" ")
            expected = hmac.new(self.args.password.encode(), challenge, hashlib.md5).hexdigest()
            ok = user == self.args.user and digest == expected
        self.log("AUTH-RESULT %s %s" % (mech, "ok" if ok else "refused"))
        self.send("235 authenticated" if ok else "535 authentication failed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--script")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    script = {}
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            script = json.load(f)
    os.makedirs(args.out, exist_ok=True)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print("PORT %d" % server.getsockname()[1], flush=True)
    lock = threading.Lock()
    number = 0
    while True:
        conn, _ = server.accept()
        number += 1
        with lock:
            with open(args.log, "a", encoding="utf-8") as f:
                f.write("%d CONNECT\n" % number)

        def serve(c=conn, n=number):
            try:
                Session(c, n, args, script, lock).run()
            except (OSError, ssl.SSLError, ValueError):
                pass
            finally:
                c.close()

        threading.Thread(target=serve, daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
