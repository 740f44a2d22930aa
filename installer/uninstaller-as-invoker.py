#!/usr/bin/env python3
"""Makes the uninstaller NSIS generates ask Windows for no rights of its own: its manifest's execution level
"requireAdministrator" becomes "asInvoker", and NSIS's check sum over the file is made again.

    uninstaller-as-invoker.py UNINSTALLER

makensis runs it on the uninstaller it has just made (!uninstfinalize), before packing it into Setup. Started plainly
(without _?=), NSIS's stub copies the uninstaller into the caller's %TEMP% and starts the copy by its path: run with
administrator rights, any program of the account could put its own under that name first. Users and Windows start
the uninstall launcher instead, which starts the installed uninstaller in place with administrator rights
(UninstallLauncher.nsh); asking for none itself, a copy anyone else made runs with its caller's rights and removes
nothing without them. Setup keeps its own manifest.

The level is rewritten in place, padded with blanks to its length: the file keeps its size and layout. NSIS checks
the file by a CRC-32 over everything after its first 512 bytes but the check sum itself, the file's last 4 bytes
(little-endian). Anything else than one manifest level and a check sum that matches before the change fails the
build (exit 1): a later NSIS that lays its uninstaller out otherwise is noticed, not packed.
"""
import struct
import sys
import zlib

UNCHECKED_HEAD = 512
ASKED = b'level="requireAdministrator"'
WANTED = b'level="asInvoker"'.ljust(len(ASKED), b" ")


def check_sum(data):
    return struct.pack("<I", zlib.crc32(data[UNCHECKED_HEAD:-4]))


def main(path):
    with open(path, "rb") as file:
        data = bytearray(file.read())
    if len(data) <= UNCHECKED_HEAD + 4 or data[-4:] != check_sum(data):
        print("uninstaller-as-invoker: %s does not end with NSIS's check sum" % path, file=sys.stderr)
        return 1
    if data.count(ASKED) != 1:
        print("uninstaller-as-invoker: %s has %d manifest levels %s, not one"
              % (path, data.count(ASKED), ASKED.decode()), file=sys.stderr)
        return 1
    at = data.find(ASKED)
    data[at:at + len(ASKED)] = WANTED
    data[-4:] = check_sum(data)
    with open(path, "wb") as file:
        file.write(data)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1]))
