// The optional cube map "Environment.dds" beside the player: read and checked against its own size before Direct3D's
// decoder sees it, and refused with a log line naming it when it is too large or damaged. At the start it is read and
// checked on a worker under the start's deadline; past it the scene goes without an environment map.
#pragma once

#include "Utils/PlayerDataFiles.h"

#include <d3d9.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A larger file is no environment map a frame can afford; it is refused before it is read.
constexpr uint32_t kMaxEnvironmentMapBytes = 64u << 20;

// Why checked bytes are no cube map the scene can take; empty when they are one.
using EnvironmentMapCheck = std::string (*)(const unsigned char* data, size_t size);
// The check both reads use; nullptr restores the cube map header's check. Returns the one before.
EnvironmentMapCheck SetEnvironmentMapCheck(EnvironmentMapCheck check);

// The file's bytes, read through the main storage, when it is there and passes the checks; empty otherwise.
std::vector<unsigned char> ReadEnvironmentMapFile();
// The file of that name beside the player, read and checked on a worker under the start's deadline: its bytes when
// it is there, passes the checks and is read in time; empty otherwise (a refusal or an abandonment logged).
std::vector<unsigned char> ReadEnvironmentMapBeforeDeadline(
        const char* fileName = PlayerDataFiles::kEnvironmentMapFile);
// The cube texture of checked bytes; null (logged) when the decoder refuses them or there is no device.
IDirect3DCubeTexture9* CreateEnvironmentMap(IDirect3DDevice9* device, const std::vector<unsigned char>& data);
