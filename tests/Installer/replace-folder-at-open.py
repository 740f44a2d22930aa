#!/usr/bin/env python3
"""Replaces a folder Setup makes with one of our own right after the Nth opening of a file in it, as a local user
racing an elevated program would: the folder renamed aside, a new one made under its name, holding a planted program.

    replace-folder-at-open.py NAME N PLANTED PARENT... READY

Watches each PARENT with inotify (inotify_watch.py) for a new folder whose name starts with "~nsu", then that folder
for openings of NAME. After the Nth it renames the folder to "<folder>.aside", makes the folder again and renames
PLANTED (on the same file system) into it as NAME. READY receives the helper's process id once the watches are set.
It ends after the swap (0), or unswapped after inotify_watch.LIMIT seconds (2), for the test to stop it by its id
sooner.
"""
import os
import sys

from inotify_watch import IN_CREATE, IN_ISDIR, IN_OPEN, Watch, say_ready


def main(name, nth, planted, parents, ready):
    watch = Watch()
    folders = {}
    try:
        for parent in parents:
            folders[watch.add(parent, IN_CREATE)] = os.fsencode(parent)
    except OSError as error:
        print("replace-folder-at-open: %s" % error, file=sys.stderr)
        return 1
    say_ready(ready)
    wanted = os.fsencode(name)
    watched = {}
    seen = 0
    for descriptor, mask, entry in watch.events():
        if descriptor in folders and mask & IN_CREATE and mask & IN_ISDIR and entry.startswith(b"~nsu"):
            folder = os.path.join(folders[descriptor], entry)
            try:
                watched[watch.add(folder, IN_OPEN)] = folder
            except OSError:
                pass
        elif descriptor in watched and mask & IN_OPEN and entry == wanted:
            seen += 1
            if seen == nth:
                folder = watched[descriptor]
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
