"""What the racing helpers share: an inotify watch on folders, the ready note the tests wait for, and the events.

Wine opens and makes files through the wineserver, which inotify sees like any other process.
"""
import ctypes
import os
import select
import struct
import time

IN_MODIFY = 0x2
IN_OPEN = 0x20
IN_MOVED_FROM = 0x40
IN_MOVED_TO = 0x80
IN_CREATE = 0x100
IN_DELETE = 0x200
IN_ISDIR = 0x40000000
# Unswapped after this many seconds, a helper ends (2) by itself; the test stops it by its id sooner.
LIMIT = 300
EVENT = struct.Struct("iIII")


class Watch:
    def __init__(self):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.handle = self.libc.inotify_init1(0)
        self.deadline = time.monotonic() + LIMIT

    def add(self, folder, mask):
        """The watch descriptor of `folder` (str or bytes), or raises OSError."""
        descriptor = self.libc.inotify_add_watch(self.handle, os.fsencode(folder), mask)
        if descriptor < 0:
            raise OSError(ctypes.get_errno(), "no watch on %r" % (folder,))
        return descriptor

    def events(self):
        """(descriptor, mask, entry name as bytes) of each event, until LIMIT has passed."""
        while True:
            left = self.deadline - time.monotonic()
            if left <= 0 or not select.select([self.handle], [], [], left)[0]:
                return
            events = os.read(self.handle, 65536)
            offset = 0
            while offset < len(events):
                descriptor, mask, _, length = EVENT.unpack_from(events, offset)
                entry = events[offset + EVENT.size:offset + EVENT.size + length].rstrip(b"\0")
                offset += EVENT.size + length
                yield descriptor, mask, entry


def say_ready(ready):
    """The helper's process id into `ready`, whole at once: the test waits for the file."""
    with open(ready + ".part", "w") as note:
        note.write(str(os.getpid()))
    os.rename(ready + ".part", ready)
