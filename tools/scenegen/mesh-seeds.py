#!/usr/bin/env python3
# Writes the mesh records of a few small objects of our generated scene as
# seeds of the mesh-record fuzz target (one serialized ScenePack.Mesh each).
# Usage: tools/scenegen/mesh-seeds.py   (from the repository root)
import re
import sys

SCENE = "Velmora 3D/Resources/Scene/Velmora.SSS"
OUT = "tests/Fuzz/corpus/mesh-record"
OBJECTS = ["bb_Sun01", "Bird01", "Grass_Sample01"]


def varint(b, i):
    value, shift = 0, 0
    while True:
        c = b[i]
        i += 1
        value |= (c & 0x7F) << shift
        shift += 7
        if c < 128:
            return value, i


def fields(b):
    i = 0
    while i < len(b):
        key, i = varint(b, i)
        number, wire = key >> 3, key & 7
        if wire == 0:
            value, i = varint(b, i)
        elif wire == 2:
            length, i = varint(b, i)
            value, i = b[i:i + length], i + length
        elif wire == 5:
            value, i = b[i:i + 4], i + 4
        elif wire == 1:
            value, i = b[i:i + 8], i + 8
        else:
            sys.exit("unexpected wire type %d" % wire)
        yield number, value


def main():
    data = open(SCENE, "rb").read()
    for number, geom in fields(data):
        if number != 3:  # Scene.geomObject
            continue
        name, meshes = None, []
        for field, value in fields(geom):
            if field == 1:  # GeomObject.object
                name = next((v.decode() for f, v in fields(value) if f == 1), None)
            elif field == 3:  # GeomObject.meshFrame
                meshes += [v for f, v in fields(value) if f == 2]
        if name in OBJECTS and meshes:
            safe = re.sub("[^A-Za-z0-9]+", "-", name).strip("-").lower()
            open("%s/woodland-%s.bin" % (OUT, safe), "wb").write(meshes[0])


main()
