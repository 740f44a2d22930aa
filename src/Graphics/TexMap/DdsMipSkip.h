// Dropping the top mip levels of a DXT-compressed DDS image in memory, so a
// texture loaded at a reduced size is never decoded at full size.
#pragma once

#include <cstdint>
#include <vector>

struct DdsImage {
    const unsigned char* data;
    uint32_t size;
};

// A copy of the image without its first `levels` mip levels (in `copy`, which
// the result then points into), or the input unchanged when it is no DXT DDS
// image, has no levels to drop, or its header does not fit its size. Any
// bytes are safe to pass (a fuzzing entry point).
DdsImage SkipDdsMipLevels(DdsImage image, int levels, std::vector<unsigned char>& copy);
