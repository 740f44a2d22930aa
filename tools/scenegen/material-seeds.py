#!/usr/bin/env python3
# Writes a few material records of our generated scene as seeds of the
# material-record fuzz target (one serialized ScenePack.Material each): a map
# of each kind the woodland uses, two maps to a material.
# Usage: tools/scenegen/material-seeds.py   (from the repository root)
import os
import re

SCENE = "Velmora 3D/Resources/Scene/Velmora.SSS"
OUT = "tests/Fuzz/corpus/material-record"
MATERIALS = ["ForestGround", "PondWater"]


def wire_walk():
    """The wire-format walk of mesh-seeds.py (which runs its main when imported, so only its functions are taken)."""
    source = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "mesh-seeds.py")).read()
    scope = {}
    exec(source.split("\ndef main")[0], scope)
    return scope["fields"]


fields = wire_walk()


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, record in fields(open(SCENE, "rb").read()):
        if number != 2:  # Scene.material
            continue
        name = next((v.decode() for f, v in fields(record) if f == 1), None)
        if name in MATERIALS:
            safe = re.sub("[^A-Za-z0-9]+", "-", name).strip("-").lower()
            open("%s/woodland-%s.bin" % (OUT, safe), "wb").write(record)


main()
