// The map slots of a material: the kind of a scene file's map type name and
// the process-wide switches that can keep a kind from loading.
#pragma once

#include <string>

class Map;

// The slot count: Diffuse .. Specular (Map::MapType 0 .. 10).
const int MaterialMapSlotCount = 11;

struct MapSlot {
    std::string name;   // the name the effect choice and the variables use
    Map* map = nullptr; // not owned
    bool enabled = false;
};

// The map kind (0 .. 10) of a type name, exact and case-sensitive; 11 for
// any other name.
int MapTypeFromName(const std::string& typeName);

// False only for a kind switched off; every kind is on unless switched.
bool IsMapKindEnabled(int kind);
void SetBumpMapsEnabled(bool enabled);
