"""An HTTPS server on 127.0.0.1 that asks for a client certificate and
refuses a connection without one signed by the given authority; it answers
GET with the common name of the certificate that the client presented.

Usage: client_cert_stub.py PORT, with OVAK_TLS_DIR naming the folder of
"server-cert.pem", "server-key.pem" and "client-ca.pem" (prints "ready"
once it listens)."""
import http.server
import os
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        peer = self.connection.getpeercert() or {}
        name = ""
        for part in peer.get("subject", ()):
            for key, value in part:
                if key == "commonName":
                    name = value
        body = ("client " + name).encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    folder = os.environ["OVAK_TLS_DIR"]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    # The stub's own protocols and ciphers, not those its Python was built
    # with or its machine configures.
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.set_ciphers("ECDHE+AESGCM:ECDHE+CHACHA20")
    context.load_cert_chain(os.path.join(folder, "server-cert.pem"), os.path.join(folder, "server-key.pem"))
    context.load_verify_locations(os.path.join(folder, "client-ca.pem"))
    context.verify_mode = ssl.CERT_REQUIRED
    server = http.server.HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
