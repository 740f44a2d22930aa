#!/usr/bin/env python3
"""The TLS end of the loopback peer of the crash-mail and statistics tests.

Wine's TLS layer cannot serve (it has no server side), so the test program's
own plain server sits behind this: it listens on 127.0.0.1, completes the
handshake and relays what arrives to the test's plain server on 127.0.0.1. A
client that refuses the peer never gets its data through. Its ports:

  trusted    implicit TLS with a certificate for "localhost" from the test authority
  revoked    the same, with a certificate the authority has revoked
  nolist     the same, with a certificate whose revocation list nobody serves
  wrongname  the test authority's certificate for another host's name
  untrusted  a certificate for "localhost" from an authority nobody trusts
  starttls   plain SMTP that offers STARTTLS, then TLS as on "trusted"
  starttlsrevoked  the same, then TLS with a revoked certificate of its own
  crl        plain HTTP: the test authority's revocation list, which its
             certificates name (clients check it during the handshake)

It makes the certificates (make-certs.sh) once it knows the list's port.
Bounded: it serves at most MAX_CONNECTIONS connections and ends by itself
after LIFETIME seconds.

  tls-peer.py CERT_FOLDER   prints "trusted=P revoked=P ... backend=P"
"""
import http.server
import os
import secrets
import select
import socket
import ssl
import subprocess
import sys
import threading
import time

LIFETIME = 240.0
MAX_CONNECTIONS = 48
IDLE_LIMIT = 30.0
SMTP_LINE_LIMIT = 1024


def listener():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    return sock


def free_port():
    sock = listener()
    port = sock.getsockname()[1]
    sock.close()
    return port


def relay(tls, plain, deadline):
    tls.setblocking(False)
    plain.setblocking(False)
    ends = {tls: plain, plain: tls}
    idle_since = time.monotonic()
    while time.monotonic() < deadline and time.monotonic() - idle_since < IDLE_LIMIT:
        # Bytes the TLS layer already decrypted do not show in select.
        ready = [tls] if tls.pending() else select.select(list(ends), [], [], 1.0)[0]
        for source in ready:
            try:
                data = source.recv(65536)
            except (ssl.SSLWantReadError, BlockingIOError):
                continue
            if not data:
                return
            idle_since = time.monotonic()
            target = ends[source]
            target.setblocking(True)
            target.sendall(data)
            target.setblocking(False)


def read_line(sock):
    line = b""
    while not line.endswith(b"\r\n"):
        byte = sock.recv(1)
        if not byte or len(line) > SMTP_LINE_LIMIT:
            raise OSError("the SMTP client went away")
        line += byte
    return line


def starttls(client):
    """The plain half of an SMTP conversation up to STARTTLS; True once the client asked for TLS."""
    client.sendall(b"220 relay ESMTP\r\n")
    while True:
        line = read_line(client).upper()
        if line.startswith((b"EHLO", b"HELO")):
            client.sendall(b"250-relay\r\n250 STARTTLS\r\n")
        elif line.startswith(b"STARTTLS"):
            client.sendall(b"220 go ahead\r\n")
            return True
        elif line.startswith(b"QUIT"):
            client.sendall(b"221 bye\r\n")
            return False
        else:
            client.sendall(b"530 issue STARTTLS first\r\n")


def serve(client, context, smtp_first, backend_port, deadline):
    try:
        client.settimeout(10)
        if smtp_first and not starttls(client):
            return
        tls = context.wrap_socket(client, server_side=True)
        plain = socket.create_connection(("127.0.0.1", backend_port), timeout=10)
        try:
            if smtp_first:
                # The client greeted the relay already: the backend's greeting goes no further.
                plain.settimeout(10)
                read_line(plain)
            relay(tls, plain, deadline)
        finally:
            plain.close()
    except (OSError, ssl.SSLError):
        pass  # refused by the client, or gone: nothing goes through
    finally:
        client.close()


class RevocationList(http.server.BaseHTTPRequestHandler):
    """Serves the list at any path."""
    crl = b""

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/pkix-crl")
        self.send_header("Content-Length", str(len(self.crl)))
        self.end_headers()
        self.wfile.write(self.crl)

    def log_message(self, *args):
        pass


def main():
    folder = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    crl_server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RevocationList)
    crl_port = crl_server.server_address[1]
    # Each run names a path of its own, which a client's cache never saw; nothing listens on the second port.
    crl_url = f"http://127.0.0.1:{crl_port}/{secrets.token_hex(8)}.crl"
    unreachable_url = f"http://127.0.0.1:{free_port()}/{secrets.token_hex(8)}.crl"
    subprocess.run([f"{here}/make-certs.sh", folder, crl_url, unreachable_url], check=True, stdout=sys.stderr)
    with open(f"{folder}/ca.crl", "rb") as crl:
        RevocationList.crl = crl.read()
    threading.Thread(target=crl_server.serve_forever, daemon=True).start()

    kinds = {  # port name: certificate, SMTP before TLS
        "trusted": ("localhost", False), "revoked": ("revoked", False), "nolist": ("nolist", False),
        "wrongname": ("wrongname", False), "untrusted": ("untrusted", False), "starttls": ("localhost", True),
        "starttlsrevoked": ("starttlsrevoked", True)}
    servers = {}
    for name, (files, smtp_first) in kinds.items():
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{folder}/{files}.pem", f"{folder}/{files}.key")
        servers[listener()] = (name, context, smtp_first)
    backend = free_port()
    ports = " ".join(f"{name}={sock.getsockname()[1]}" for sock, (name, _, _) in servers.items())
    print(f"{ports} crl={crl_port} backend={backend}", flush=True)

    deadline = time.monotonic() + LIFETIME
    served = 0
    while served < MAX_CONNECTIONS and time.monotonic() < deadline:
        for sock in select.select(list(servers), [], [], 1.0)[0]:
            client, _ = sock.accept()
            served += 1
            _, context, smtp_first = servers[sock]
            # A thread a connection: a client checks the revocation list while the handshake waits.
            threading.Thread(target=serve, args=(client, context, smtp_first, backend, deadline), daemon=True).start()
    crl_server.shutdown()


if __name__ == "__main__":
    main()
