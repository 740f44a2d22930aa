#!/usr/bin/env python3
"""Replaces a folder Setup makes with one of our own right after the Nth opening of a file in it, as a local user
racing an elevated program would: the folder renamed aside and one holding a planted program renamed in under its name.

    replace-folder-at-open.py NAME N PLANTED PARENT... READY

Watches each PARENT with inotify (inotify_watch.py) for new folders whose names start with "~nsu", and those for new
ones in them, and each such folder for openings of NAME. After the Nth it moves PLANTED (on the same file system) as
NAME into a folder made beside it beforehand, renames the folder holding NAME to "<folder>.aside" and renames the
made one in under the folder's name: one step, as a racer who wants to win would take it. NSIS makes the folder
again when it finds its copy gone; a folder it made again in between is renamed aside too ("<folder>.aside2", ...).
READY receives the helper's process id once the watches are set. It ends after the swap (0), or unswapped after
inotify_watch.LIMIT seconds (2), for the test to stop it by its id sooner.
"""
import errno
import os
import signal
import sys

from inotify_watch import IN_OPEN, CopyFolders, Watch, nth_opening, say_ready

# NSIS makes its copy's folder again once at most; a few more tries cover any other program doing the same.
TRIES = 8


def replace(folder, made):
    """Renames whatever is at `folder` aside and `made` in under its name, again while something takes the name."""
    for attempt in range(1, TRIES + 1):
        try:
            os.rename(folder, folder + b".aside" + (b"%d" % attempt if attempt > 1 else b""))
        except FileNotFoundError:
            pass
        try:
            os.rename(made, folder)  # also replaces an empty folder made there in between
            return True
        except OSError as error:
            if error.errno not in (errno.ENOTEMPTY, errno.EEXIST):
                raise
    return False


def main(name, nth, planted, parents, ready):
    wanted = os.fsencode(name)
    made = os.path.join(os.path.dirname(os.fsencode(planted)), b"replace-folder-at-open.%d" % os.getpid())
    try:
        os.mkdir(made)
        folders = CopyFolders(Watch(), parents, IN_OPEN)
    except OSError as error:
        print("replace-folder-at-open: %s" % error, file=sys.stderr)
        return 1
    # Stopped unswapped by the test, it leaves nothing behind.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(2))
    try:
        say_ready(ready)
        folder = nth_opening(folders.events(), name, nth)
        if folder is None:
            return 2
        os.rename(planted, os.path.join(made, wanted))
        if replace(folder, made):
            return 0
        os.rename(os.path.join(made, wanted), planted)
        print("replace-folder-at-open: %r taken again %d times" % (folder, TRIES), file=sys.stderr)
        return 3
    finally:
        if os.path.isdir(made) and not os.listdir(made):
            os.rmdir(made)


if __name__ == "__main__":
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:-1], sys.argv[-1]))
