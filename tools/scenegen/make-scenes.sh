#!/usr/bin/env bash
# Remakes our scene files "Velmora.SSS" and "units.SSS" and the grass surface cache from the generator:
# its message classes come from the schema through the host protoc, and it
# links Debian's libprotobuf of the same version (libprotobuf-dev).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out="$root/Velmora 3D/Resources/Scene"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
protoc --proto_path "$root/src/Scene/Scene.pb" --cpp_out "$work" "$root/src/Scene/Scene.pb/Scene.proto"
g++ -std=c++17 -O2 -Wall -Wextra -I "$work" -I "$root/tools/scenegen" \
    "$root/tools/scenegen/scenegen.cpp" "$root/tools/scenegen/SceneGeometry.cpp" \
    "$root/tools/scenegen/SceneValidation.cpp" "$root/tools/scenegen/WoodlandScene.cpp" \
    "$root/tools/scenegen/FallingLeaves.cpp" \
    "$root/tools/scenegen/UnitsBat.cpp" \
    "$root/tools/scenegen/WoodlandRays.cpp" \
    "$root/tools/scenegen/GrassSurfaceCache.cpp" \
    "$root/tools/scenegen/woodland/Terrain.cpp" "$root/tools/scenegen/woodland/Trees.cpp" \
    "$root/tools/scenegen/woodland/Shapes.cpp" "$root/tools/scenegen/woodland/Placement.cpp" \
    "$root/tools/scenegen/woodland/MeshCheck.cpp" "$root/tools/scenegen/woodland/Foliage.cpp" \
    "$root/tools/scenegen/woodland/FarForest.cpp" \
    "$work/Scene.pb.cc" \
    $(pkg-config --cflags --libs protobuf) -o "$work/scenegen"
mkdir -p "$out"
"$work/scenegen" "$out"
