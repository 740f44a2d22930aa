// The wallpaper overlay's pixel-shader code: "Overlay.psh" beside the program replaces the program's own when it is at
// most kMaxOverlayShaderBytes and assembles on a worker within the start's deadline (a file of a few hundred bytes can
// expand its macros for minutes); otherwise the program's own, assembled first, is used.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Ours is a few hundred bytes; the largest pixel shader the assembler takes is far below.
constexpr uint64_t kMaxOverlayShaderBytes = 64 * 1024;

// The assembled code; empty when neither assembles.
std::vector<DWORD> AssembleOverlayShader();
