#!/usr/bin/env python3
"""The TLS end of the loopback peer of the crash-mail and statistics tests.

Wine's TLS layer cannot serve (it has no server side), so the test program's
own plain server sits behind this: it listens on 127.0.0.1 with three
certificates (trusted, wrong name, untrusted), completes the handshake and
relays what arrives to the test's plain server on 127.0.0.1. A client that
refuses the peer never gets its data through. Bounded: it serves at most
MAX_CONNECTIONS connections and ends by itself after LIFETIME seconds.

  tls-peer.py CERT_FOLDER   prints "trusted=P wrongname=P untrusted=P backend=P"
"""
import select
import socket
import ssl
import sys
import time

LIFETIME = 240.0
MAX_CONNECTIONS = 32
IDLE_LIMIT = 30.0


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


def relay(tls, backend_port, deadline):
    try:
        plain = socket.create_connection(("127.0.0.1", backend_port), timeout=10)
    except OSError:
        return
    tls.setblocking(False)
    plain.setblocking(False)
    ends = {tls: plain, plain: tls}
    idle_since = time.monotonic()
    try:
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
    except (OSError, ssl.SSLError):
        pass
    finally:
        plain.close()


def main():
    folder = sys.argv[1]
    contexts, listeners = {}, {}
    for name in ("trusted", "wrongname", "untrusted"):
        files = {"trusted": "localhost", "wrongname": "wrongname", "untrusted": "untrusted"}[name]
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{folder}/{files}.pem", f"{folder}/{files}.key")
        sock = listener()
        contexts[sock] = context
        listeners[name] = sock
    backend = free_port()
    print(" ".join(f"{n}={s.getsockname()[1]}" for n, s in listeners.items()) + f" backend={backend}", flush=True)

    deadline = time.monotonic() + LIFETIME
    served = 0
    while served < MAX_CONNECTIONS and time.monotonic() < deadline:
        ready = select.select(list(contexts), [], [], 1.0)[0]
        for sock in ready:
            client, _ = sock.accept()
            served += 1
            client.settimeout(10)
            try:
                tls = contexts[sock].wrap_socket(client, server_side=True)
            except (OSError, ssl.SSLError):
                client.close()  # refused by the client: nothing goes through
                continue
            relay(tls, backend, deadline)
            try:
                tls.close()
            except OSError:
                pass


if __name__ == "__main__":
    main()
