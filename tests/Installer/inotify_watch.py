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


class CopyFolders:
    """The "~nsu" folders Setup makes in the temporary folders, however deep (its private folder, the copy's folder in
    it), each watched for `mask` besides new folders as soon as it is made: the events of the files in them."""

    def __init__(self, watch, parents, mask):
        self.watch = watch
        self.mask = mask
        self.folders = {}
        for parent in parents:
            self.folders[watch.add(parent, IN_CREATE)] = os.fsencode(parent)

    def follow(self, made):
        """Watches the new folder `made`, and the "~nsu" folders made in it before its watch was set."""
        try:
            self.folders[self.watch.add(made, IN_CREATE | self.mask)] = made
            inner = [entry for entry in os.listdir(made) if entry.startswith(b"~nsu")]
        except OSError:
            return
        for entry in inner:
            if os.path.isdir(os.path.join(made, entry)):
                self.follow(os.path.join(made, entry))

    def events(self):
        """(folder, mask, entry name) of each event in a "~nsu" folder, the folder as bytes."""
        for descriptor, mask, entry in self.watch.events():
            folder = self.folders.get(descriptor)
            if folder is None:
                continue
            if mask & IN_CREATE and mask & IN_ISDIR and entry.startswith(b"~nsu"):
                self.follow(os.path.join(folder, entry))
            else:
                yield folder, mask, entry


def nth_opening(events, name, nth):
    """Where the Nth opening of `name` among `events` happened (the first of each event's (where, mask, entry): a
    folder or a watch descriptor), or None when they end."""
    wanted = os.fsencode(name)
    seen = 0
    for folder, mask, entry in events:
        if mask & IN_OPEN and entry == wanted:
            seen += 1
            if seen == nth:
                return folder
    return None


def say_ready(ready):
    """The helper's process id into `ready`, whole at once: the test waits for the file."""
    with open(ready + ".part", "w") as note:
        note.write(str(os.getpid()))
    os.rename(ready + ".part", ready)
