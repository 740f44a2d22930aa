#!/usr/bin/env python3
"""Exchanges the folder of Setup's copy with one holding a planted program at the copy's judging, and back once told,
as a local user racing an elevated program would: the program Setup starts is the planted one, while the copy's path
names the copy again by the time Setup looks.

    exchange-folder-at-judging.py NAME PLANTED BACK PARENT... READY

Watches each PARENT with inotify (inotify_watch.py) for new folders whose names start with "~nsu", and those for new
ones in them. Right after the first opening of NAME that follows its writing (the opening that judges the copy Setup
has just written), it exchanges the folder holding NAME with the folder PLANTED (renameat2's RENAME_EXCHANGE; PLANTED
holds the planted program as NAME, on the same file system); once the file BACK is made, it exchanges them back.
READY receives the helper's process id once the watches are set. It ends after the exchange back (0), or after
inotify_watch.LIMIT seconds (2), for the test to stop it by its id sooner.
"""
import os
import sys

from inotify_watch import IN_CLOSE_WRITE, IN_CREATE, IN_MOVED_TO, IN_OPEN, CopyFolders, Watch, exchange, say_ready


def main(name, planted, back, parents, ready):
    watch = Watch()
    try:
        back_folder = watch.add(os.path.dirname(back), IN_CREATE | IN_MOVED_TO)
        folders = CopyFolders(watch, parents, IN_OPEN | IN_CLOSE_WRITE)
    except OSError as error:
        print("exchange-folder-at-judging: %s" % error, file=sys.stderr)
        return 1
    say_ready(ready)
    wanted = os.fsencode(name)
    written = None
    exchanged = None
    for descriptor, mask, entry in watch.events():
        if descriptor == back_folder:
            if exchanged and entry == os.fsencode(os.path.basename(back)):
                exchange(exchanged, planted)
                return 0
            continue
        # The copy folders' own events, passed on one at a time.
        for folder, event, file in folders.handle(descriptor, mask, entry):
            if file != wanted or exchanged:
                continue
            if event & IN_CLOSE_WRITE:
                written = folder
            elif event & IN_OPEN and folder == written:
                exchange(folder, planted)
                exchanged = folder
    return 2


if __name__ == "__main__":
    if len(sys.argv) < 6:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:-1], sys.argv[-1]))
