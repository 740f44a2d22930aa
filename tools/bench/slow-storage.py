#!/usr/bin/python3
"""Serves a folder through FUSE as storage that answers late, as a sleeping share or a disk spinning up does.

    slow-storage.py FOLDER MOUNTPOINT DELAY     read-only: the file's name, size and listing answer at once, its
                                                bytes only after DELAY seconds a read
    slow-storage.py --hold-writes FOLDER MOUNTPOINT
                                                a share that stopped answering writes: opens and creations answer at
                                                once, and every write waits until the mount goes
    slow-storage.py --stall-on SIGN FOLDER MOUNTPOINT
                                                a share that drops off mid-song: reads answer at once until the file
                                                SIGN (outside the mount) is there; from then every read waits for as
                                                long as it is, and SIGN.held says that one waits (no cache and no
                                                read-ahead: a read that waits is one a program's thread waits in)

Both run until the mount point is unmounted (fusermount -u).

A read that waits stops only the thread that reads under Wine; an open that waited would stop the whole prefix (its
server opens the file), which no share does to a program on Windows.
"""
import errno
import os
import sys
import threading
import time

import fusepy  # Debian's python3-fusepy, for the system's python3


class SlowReads(fusepy.Operations):
    def __init__(self, root, delay):
        self.root = root
        self.delay = delay

    def path(self, name):
        return os.path.join(self.root, name.lstrip('/'))

    def getattr(self, name, fh=None):
        try:
            st = os.lstat(self.path(name))
        except OSError:
            raise fusepy.FuseOSError(errno.ENOENT)
        return {key: getattr(st, key) for key in
                ('st_mode', 'st_size', 'st_mtime', 'st_atime', 'st_ctime', 'st_nlink', 'st_uid', 'st_gid')}

    def readdir(self, name, fh):
        return ['.', '..'] + os.listdir(self.path(name))

    def open(self, name, flags):
        return os.open(self.path(name), os.O_RDONLY)

    def read(self, name, size, offset, fh):
        time.sleep(self.delay)
        return os.pread(fh, size, offset)

    def release(self, name, fh):
        os.close(fh)


class StallOnSign(SlowReads):
    """Reads at once until the sign is there; then each read waits until it goes."""

    def __init__(self, root, sign):
        super().__init__(root, 0)
        self.sign = sign

    def read(self, name, size, offset, fh):
        if os.path.exists(self.sign):
            open(self.sign + '.held', 'a').close()
            while os.path.exists(self.sign):
                time.sleep(0.05)
        return os.pread(fh, size, offset)


class HeldWrites(SlowReads):
    """Reads at once; every write held for good (each on a thread of FUSE's own, so the rest goes on)."""

    def __init__(self, root):
        super().__init__(root, 0)
        self.never = threading.Event()

    def create(self, name, mode, fi=None):
        return os.open(self.path(name), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def open(self, name, flags):
        return os.open(self.path(name), flags & ~(os.O_APPEND | os.O_CREAT | os.O_EXCL))

    def truncate(self, name, length, fh=None):
        os.truncate(self.path(name), length)

    def write(self, name, data, offset, fh):
        self.never.wait()
        raise fusepy.FuseOSError(errno.EIO)

    def flush(self, name, fh):
        return 0

    def chmod(self, name, mode):
        return 0

    def utimens(self, name, times=None):
        return 0


if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == '--stall-on':
        fusepy.FUSE(StallOnSign(sys.argv[3], sys.argv[2]), sys.argv[4], foreground=True, ro=True, direct_io=True)
    elif len(sys.argv) == 4 and sys.argv[1] == '--hold-writes':
        fusepy.FUSE(HeldWrites(sys.argv[2]), sys.argv[3], foreground=True)
    elif len(sys.argv) == 4:
        fusepy.FUSE(SlowReads(sys.argv[1], float(sys.argv[3])), sys.argv[2], foreground=True, ro=True)
    else:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
