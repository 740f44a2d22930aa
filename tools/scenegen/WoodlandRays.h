// The woodland's light: shafts of sunlight slanting through the clearing from the low sun ("Ray01"..., drawn from
// graphics quality 3), ray billboards that come and go ("bb_Ray01"...), the fan of rays round the sun
// ("Dummy_Sunray01" with "Sunray01_01"...), and a small stone fountain by the pond whose four water discs
// ("Fontan_flat_water01"...) the player turns.
#pragma once

#include <functional>
#include <string>

#include "Scene.pb.h"

namespace scenegen {

// Adds a material of one texture map: name, map kind, image file, two-sided card, unlit.
typedef std::function<void(const std::string&, const std::string&, const std::string&, bool, bool)> MaterialMaker;

// The rays and the fountain; a mesh that fails the generator's checks is reported in `problem`.
void AddRaysAndFountain(ScenePack::Scene* scene, const MaterialMaker& material, std::string* problem);

} // namespace scenegen
