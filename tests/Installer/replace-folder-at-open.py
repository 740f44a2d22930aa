#!/usr/bin/env python3
"""Replaces a folder Setup makes with one of our own right after the Nth opening of a file in it, as a local user
racing an elevated program would: the folder renamed aside, a new one made under its name, holding a planted program.

    replace-folder-at-open.py NAME N PLANTED PARENT... READY

Watches each PARENT with inotify for a new folder whose name starts with "~nsu", then that folder for openings of
NAME (a program under Wine opens its files through the wineserver, which inotify sees like any other process). After
the Nth it renames the folder to "<folder>.aside", makes the folder again and renames PLANTED (on the same file
system) into it as NAME. READY receives the helper's process id once the watches are set. It ends after the swap (0),
or unswapped after LIMIT seconds (2), for the test to stop it by its id sooner.
"""
import ctypes
import os
import select
import struct
import sys
import time

IN_OPEN = 0x20
IN_CREATE = 0x100
IN_ISDIR = 0x40000000
LIMIT = 300
EVENT = struct.Struct("iIII")


def main(name, nth, planted, parents, ready):
    libc = ctypes.CDLL(None, use_errno=True)
    watch = libc.inotify_init1(0)
    folders = {}
    for parent in parents:
        descriptor = libc.inotify_add_watch(watch, os.fsencode(parent), IN_CREATE)
        if descriptor < 0:
            print("replace-folder-at-open: no watch on %s: errno %d" % (parent, ctypes.get_errno()), file=sys.stderr)
            return 1
        folders[descriptor] = parent
    with open(ready + ".part", "w") as note:
        note.write(str(os.getpid()))
    os.rename(ready + ".part", ready)
    wanted = os.fsencode(name)
    watched = {}
    seen = 0
    deadline = time.monotonic() + LIMIT
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([watch], [], [], left)[0]:
            return 2
        events = os.read(watch, 65536)
        offset = 0
        while offset < len(events):
            descriptor, mask, _, length = EVENT.unpack_from(events, offset)
            entry = events[offset + EVENT.size:offset + EVENT.size + length].rstrip(b"\0")
            offset += EVENT.size + length
            if descriptor in folders and mask & IN_CREATE and mask & IN_ISDIR and entry.startswith(b"~nsu"):
                folder = os.path.join(os.fsencode(folders[descriptor]), entry)
                made = libc.inotify_add_watch(watch, folder, IN_OPEN)
                if made >= 0:
                    watched[made] = folder
            elif descriptor in watched and mask & IN_OPEN and entry == wanted:
                seen += 1
                if seen == nth:
                    folder = watched[descriptor]
                    os.rename(folder, folder + b".aside")
                    os.mkdir(folder)
                    os.rename(planted, os.path.join(folder, wanted))
                    return 0


if __name__ == "__main__":
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:-1], sys.argv[-1]))
