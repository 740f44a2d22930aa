#!/usr/bin/python3
"""Serves a folder read-only through FUSE with every read answered late, as a sleeping share or a disk spinning up
does: the file's name, size and listing answer at once, its bytes only after DELAY seconds a read.

    slow-storage.py FOLDER MOUNTPOINT DELAY     runs until the mount point is unmounted (fusermount -u)

A read that waits stops only the thread that reads under Wine; an open that waited would stop the whole prefix (its
server opens the file), which no share does to a program on Windows.
"""
import errno
import os
import sys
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


if __name__ == '__main__':
    if len(sys.argv) != 4:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    fusepy.FUSE(SlowReads(sys.argv[1], float(sys.argv[3])), sys.argv[2], foreground=True, ro=True)
