#!/usr/bin/env bash
# Remakes the woodland's textures into "Velmora 3D/Resources/Scene/Textures" (needs g++ and ImageMagick's convert on
# the host). With a second argument, PNG previews of what was written go to that folder too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out="$root/Velmora 3D/Resources/Scene/Textures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The grass light map follows the scene's own tree placement.
g++ -std=c++17 -O2 -Wall -Wextra "$root"/tools/woodland-textures/*.cpp "$root/tools/scenegen/woodland/Placement.cpp" \
    -o "$work/woodland-textures"
mkdir -p "$out"
if [ $# -ge 1 ]; then
    mkdir -p "$1"
    "$work/woodland-textures" "$out" "$1"
else
    "$work/woodland-textures" "$out"
fi
