#!/usr/bin/env python3
"""Renames a file over another right after the other's Nth opening, as a local user racing an elevated program.

    swap-at-open.py FOLDER NAME N REPLACEMENT READY

Watches FOLDER with inotify (a program under Wine opens its files through the wineserver, which inotify sees like
any other process), counts the openings of FOLDER/NAME, and after the Nth renames REPLACEMENT (on the same file
system) over FOLDER/NAME: whoever opens the name next gets the new file, whoever holds it open keeps the old one.
READY receives the helper's process id once the watch is set. It ends after the swap (0), or unswapped after
LIMIT seconds (2), for the test to stop it by its id sooner.
"""
import ctypes
import os
import select
import struct
import sys
import time

IN_OPEN = 0x20
LIMIT = 300
EVENT = struct.Struct("iIII")


def main(folder, name, nth, replacement, ready):
    libc = ctypes.CDLL(None, use_errno=True)
    watch = libc.inotify_init1(0)
    if watch < 0 or libc.inotify_add_watch(watch, os.fsencode(folder), IN_OPEN) < 0:
        print("swap-at-open: no watch on %s: errno %d" % (folder, ctypes.get_errno()), file=sys.stderr)
        return 1
    with open(ready + ".part", "w") as note:
        note.write(str(os.getpid()))
    os.rename(ready + ".part", ready)
    wanted = os.fsencode(name)
    seen = 0
    deadline = time.monotonic() + LIMIT
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([watch], [], [], left)[0]:
            return 2
        events = os.read(watch, 65536)
        offset = 0
        while offset < len(events):
            _, mask, _, length = EVENT.unpack_from(events, offset)
            entry = events[offset + EVENT.size:offset + EVENT.size + length].rstrip(b"\0")
            offset += EVENT.size + length
            if mask & IN_OPEN and entry == wanted:
                seen += 1
                if seen == nth:
                    os.rename(replacement, os.path.join(folder, name))
                    return 0


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]))
