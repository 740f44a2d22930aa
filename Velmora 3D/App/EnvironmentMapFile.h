// The optional cube map "Environment.dds" beside the player: read through the main storage, checked against its own
// size before Direct3D's decoder sees it, and refused with a log line naming it when it is too large or damaged.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

extern const char kEnvironmentMapFile[];
// A larger file is no environment map a frame can afford; it is refused before it is read.
constexpr uint32_t kMaxEnvironmentMapBytes = 64u << 20;

// The file's bytes when it is there and passes the checks; empty otherwise.
std::vector<unsigned char> ReadEnvironmentMapFile();
// The cube texture of checked bytes; null (logged) when the decoder refuses them or there is no device.
IDirect3DCubeTexture9* CreateEnvironmentMap(IDirect3DDevice9* device, const std::vector<unsigned char>& data);
