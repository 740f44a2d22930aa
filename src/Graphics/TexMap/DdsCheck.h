// Checks of a DDS cube map's header against the bytes it comes with, before Direct3D's decoder sees it: the decoder
// trusts the header, and a file that announces more than it holds makes it read past the buffer.
#pragma once

#include <cstddef>
#include <string>

// Faces larger than this are no environment map a frame can afford.
constexpr unsigned kMaxDdsCubeFace = 4096;

// Empty when the image is a DDS cube map with all six square faces, a pixel format the decoder reads (DXT1-5, 8 to
// 32-bit RGB, luminance or alpha, the 16 and 32-bit float formats), a mip count its size allows and at least the
// bytes its header announces; otherwise the reason it is refused. Any bytes are safe to pass.
std::string DdsCubeMapFault(const unsigned char* data, size_t size);
