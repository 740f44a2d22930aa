// DDS output of our textures: full mip chains in DXT1 (opaque), DXT5 (alpha) or A8R8G8B8 (smooth gradients that
// block compression would band), a block compressor of our own, and a decoder used only to preview what the player
// will really see.
#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

namespace woodtex {

enum class DdsFormat { Dxt1, Dxt5, Argb8 };

struct MipOptions {
    bool alphaTested = false; // keep alpha-test coverage on every level
    float alphaThreshold = 0.5f;
    bool bleed = false; // fill colour under transparent texels
};

std::vector<Canvas> BuildMips(const Canvas& top, const MipOptions& options);
bool WriteDds(const std::string& path, const std::vector<Canvas>& mips, DdsFormat format);
// Decodes the top level of a DDS file written by WriteDds back into a canvas (for previews and checks).
bool ReadDdsTop(const std::string& path, Canvas& out);
// 8-bit RGB(A) export through a PAM file and ImageMagick's convert (JPEG, PNG).
bool WriteWithConvert(const std::string& path, const Canvas& c, bool alpha, int quality = 90);

} // namespace woodtex
