#!/usr/bin/env python3
"""Renames a file over another right after the other's Nth opening, as a local user racing an elevated program.

    swap-at-open.py FOLDER NAME N REPLACEMENT READY

Watches FOLDER with inotify (inotify_watch.py), counts the openings of FOLDER/NAME, and after the Nth renames
REPLACEMENT (on the same file system) over FOLDER/NAME: whoever opens the name next gets the new file, whoever holds
it open keeps the old one. READY receives the helper's process id once the watch is set. It ends after the swap (0),
or unswapped after inotify_watch.LIMIT seconds (2), for the test to stop it by its id sooner.
"""
import os
import sys

from inotify_watch import IN_OPEN, Watch, nth_opening, say_ready


def main(folder, name, nth, replacement, ready):
    watch = Watch()
    try:
        watch.add(folder, IN_OPEN)
    except OSError as error:
        print("swap-at-open: %s" % error, file=sys.stderr)
        return 1
    say_ready(ready)
    if nth_opening(watch.events(), name, nth) is None:
        return 2
    os.rename(replacement, os.path.join(folder, name))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]))
