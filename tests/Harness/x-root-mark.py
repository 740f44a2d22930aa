#!/usr/bin/env python3
# A mark on an X display's root window, for the harness test: set it as a client that then leaves, or read it back.
# Spoken in the X protocol itself over the display's socket, so the test needs no X tools.
#   x-root-mark.py set DISPLAY    sets the property _VELMORA_MARK on the root window to "kept"
#   x-root-mark.py get DISPLAY    prints the property's value, or "gone" (the atom or the property no longer there)
import socket
import struct
import sys

MARK = b'_VELMORA_MARK'


def padded(data):
    return data + b'\0' * (-len(data) % 4)


def receive(sock, count):
    data = b''
    while len(data) < count:
        part = sock.recv(count - len(data))
        if not part:
            sys.exit('x-root-mark: the display closed the connection')
        data += part
    return data


def connect(display):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.settimeout(30)
    sock.connect('/tmp/.X11-unix/X' + display.lstrip(':').split('.')[0])
    sock.sendall(struct.pack('<BxHHHHxx', ord('l'), 11, 0, 0, 0))
    status, _, _, length = struct.unpack('<BxHHH', receive(sock, 8))
    setup = receive(sock, length * 4)
    if status != 1:
        sys.exit('x-root-mark: the display refused the connection')
    vendor_length, = struct.unpack_from('<H', setup, 16)
    formats = setup[21]
    screen = 32 + len(padded(b'\0' * vendor_length)) + 8 * formats
    root, = struct.unpack_from('<I', setup, screen)
    return sock, root


def reply(sock):
    head = receive(sock, 32)
    if head[0] != 1:
        sys.exit('x-root-mark: the display answered with error %d' % head[1])
    extra, = struct.unpack_from('<I', head, 4)
    return head + receive(sock, extra * 4)


def atom(sock, only_if_exists):
    name = padded(MARK)
    sock.sendall(struct.pack('<BBHHxx', 16, only_if_exists, 2 + len(name) // 4, len(MARK)) + name)
    return struct.unpack_from('<I', reply(sock), 8)[0]


def main():
    what, display = sys.argv[1], sys.argv[2]
    sock, root = connect(display)
    if what == 'set':
        value = padded(b'kept')
        sock.sendall(struct.pack('<BBHIIIBxxxI', 18, 0, 6 + len(value) // 4, root, atom(sock, 0), 31, 8, 4) + value)
        atom(sock, 1)  # a request answered after the change: the change was taken before the client leaves
    else:
        mark = atom(sock, 1)
        if not mark:
            print('gone')
            return
        sock.sendall(struct.pack('<BBHIIIII', 20, 0, 6, root, mark, 0, 0, 16))
        answer = reply(sock)
        length, = struct.unpack_from('<I', answer, 16)
        print(answer[32:32 + length].decode() if length else 'gone')
    sock.close()


main()
