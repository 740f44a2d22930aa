// Saves what a monitor shows (the front buffer of a swap chain) as a JPEG file.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <string>

// adapterOrdinal: the adapter whose display-mode size the picture has, and the swap chain read when
// useSwapChainIndex is set (else swap chain 0). fileName null: the first free numbered name in the
// user's pictures folder. Failures throw std::invalid_argument or std::runtime_error.
int Screenshot(UINT adapterOrdinal, bool useSwapChainIndex, IDirect3DDevice9* pDevice, const char* namePrefix,
        const char* fileName);

// "<pictures>\<prefix> Screenshot NN.jpg" with the first number from 1 whose file does not exist
// (999 when all do).
std::string GetScreenshotFileName(const char* namePrefix);

// Throws the error for a file that could not be written completely.
[[noreturn]] void ThrowScreenshotWriteError(const char* path);
