#!/usr/bin/env python3
"""Replaces a folder Setup makes with one of our own right after the Nth opening of a file in it, as a local user
racing an elevated program would: the folder renamed aside, a new one made under its name, holding a planted program.

    replace-folder-at-open.py NAME N PLANTED PARENT... READY

Watches each PARENT with inotify (inotify_watch.py) for new folders whose names start with "~nsu", and those for new
ones in them, and each such folder for openings of NAME. After the Nth it renames the folder holding NAME to
"<folder>.aside", makes the folder again and renames PLANTED (on the same file system) into it as NAME. READY receives
the helper's process id once the watches are set. It ends after the swap (0), or unswapped after inotify_watch.LIMIT
seconds (2), for the test to stop it by its id sooner.
"""
import os
import sys

from inotify_watch import IN_OPEN, CopyFolders, Watch, say_ready


def main(name, nth, planted, parents, ready):
    try:
        folders = CopyFolders(Watch(), parents, IN_OPEN)
    except OSError as error:
        print("replace-folder-at-open: %s" % error, file=sys.stderr)
        return 1
    say_ready(ready)
    wanted = os.fsencode(name)
    seen = 0
    for folder, mask, entry in folders.events():
        if mask & IN_OPEN and entry == wanted:
            seen += 1
            if seen == nth:
                os.rename(folder, folder + b".aside")
                os.mkdir(folder)
                os.rename(planted, os.path.join(folder, wanted))
                return 0
    return 2


if __name__ == "__main__":
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:-1], sys.argv[-1]))
