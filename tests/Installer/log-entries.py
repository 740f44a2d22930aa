#!/usr/bin/env python3
"""Writes every change of a folder's entries to a log, as inotify sees it: the tests' record of what the programs
they run made in the account's temporary folder.

    log-entries.py FOLDER LOG READY

Watches FOLDER (inotify_watch.py) and appends one line to LOG for each entry made, written, moved in or out, or
deleted there: "<what> <name>", what being create, write, moved-in, moved-out or delete, "-folder" after it for a
folder ("create-folder ns1A2B.tmp"). Each line is written out at once, so a test that made an entry of its own (a
mark) and waits for its line has every line before it. READY receives the helper's process id once the watch is set.
It ends after inotify_watch.LIMIT seconds (2), for the test to stop it by its id sooner.
"""
import os
import sys

from inotify_watch import IN_CREATE, IN_DELETE, IN_ISDIR, IN_MODIFY, IN_MOVED_FROM, IN_MOVED_TO, Watch, say_ready

WHAT = ((IN_CREATE, "create"), (IN_MODIFY, "write"), (IN_MOVED_TO, "moved-in"), (IN_MOVED_FROM, "moved-out"),
        (IN_DELETE, "delete"))


def main(folder, log, ready):
    watch = Watch()
    try:
        watch.add(folder, IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)
    except OSError as error:
        print("log-entries: %s" % error, file=sys.stderr)
        return 1
    with open(log, "a", encoding="utf-8") as lines:
        say_ready(ready)
        for _, mask, entry in watch.events():
            for bit, what in WHAT:
                if mask & bit:
                    kind = "-folder" if mask & IN_ISDIR else ""
                    lines.write("%s%s %s\n" % (what, kind, os.fsdecode(entry)))
                    lines.flush()
    return 2


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
