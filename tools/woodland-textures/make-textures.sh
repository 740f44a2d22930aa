#!/usr/bin/env bash
# Remakes the woodland's textures into "Velmora 3D/Resources/Scene/Textures" (needs g++ and ImageMagick's convert on
# the host), then the pond's reflection cube, PondSky0.jpg ... PondSky5.jpg, which the geometry's software preview
# renders from the pond with those textures. With an argument, PNG previews of what was written go to that folder too.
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
geometry="$root/tools/scenegen/woodland"
g++ -std=c++17 -O2 -Wall -Wextra "$geometry/preview_geometry.cpp" "$geometry/Terrain.cpp" "$geometry/Trees.cpp" \
    "$geometry/Shapes.cpp" "$geometry/Placement.cpp" "$geometry/MeshCheck.cpp" "$geometry/Foliage.cpp" \
    "$geometry/FarForest.cpp" "$root/tools/woodland-textures/Dds.cpp" -o "$work/preview_geometry"
"$work/preview_geometry" "$out" --cube "$out/PondSky" 256
