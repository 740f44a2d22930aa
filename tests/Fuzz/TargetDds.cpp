// DDS images: the mip-level skipping that runs before a reduced-size texture
// is decoded.

#include "FuzzTarget.h"

#include "Graphics/TexMap/DdsMipSkip.h"

#include <vector>

namespace TargetDds {

void Run(const std::string& input)
{
    const DdsImage image = {reinterpret_cast<const unsigned char*>(input.data()), static_cast<uint32_t>(input.size())};
    for (int levels = 0; levels <= 3; ++levels) {
        std::vector<unsigned char> copy;
        const DdsImage skipped = SkipDdsMipLevels(image, levels, copy);
        // Touch what came back: it must lie inside the input or the copy.
        volatile unsigned char sum = 0;
        for (uint32_t i = 0; i < skipped.size; i += 64) sum = static_cast<unsigned char>(sum + skipped.data[i]);
    }
}

const Fuzz::Registration Registered(
        {"dds", Fuzz::Format::Binary, {}, Run, {"DDS ", "DXT1", "DXT3", "DXT5"}, 256 * 1024});

} // namespace TargetDds
