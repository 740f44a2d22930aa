#!/usr/bin/env bash
# Remakes the player's bitmap fonts from DejaVu Sans (fonts-dejavu-core) with
# the FreeType-based fontbuilder (needs libfreetype-dev and g++ on the host).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
out="$root/Velmora 3D/Resources/Fonts"
tool=$(mktemp -d)/fontbuilder
g++ -std=c++17 -O2 -Wall -Wextra "$root/tools/fontbuilder/fontbuilder.cpp" \
    $(pkg-config --cflags --libs freetype2) -o "$tool"
mkdir -p "$out"
"$tool" --ttf "$ttf" --size 37 --codepage CP1252 --packed "$out/NEWFONT.FNT"
"$tool" --ttf "$ttf" --size 37 --codepage CP1251 --packed "$out/RUSFONT.FNT"
"$tool" --ttf "$ttf" --size 16 --codepage CP1252 --descriptor "$out/TextFont"
rm -rf "$(dirname "$tool")"
