// Checks of an image file's header against the bytes it comes with, before Direct3D's decoder sees them: the decoder
// trusts the header, and a DDS that announces more than it holds makes it read past the buffer. The check also gives
// the image's size, for every format D3DX reads, so that no image is decoded larger than kMaxImageEdge (a 34 KB
// run-length BMP decodes to 16384 x 16384) and no texture is asked for larger than its image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Graphics/TexMap/TexMapLimits.h"

// Other: bytes of no format D3DX reads, refused.
enum class ImageKind { Dds, Png, Jpeg, Bmp, Dib, Tga, Hdr, Pnm, Other };

// What a header says; width and height are 0 when it could not be read.
struct ImageFacts {
    ImageKind kind = ImageKind::Other;
    unsigned width = 0;
    unsigned height = 0;
    bool cube = false;
    // What one pixel of each face takes once decoded: D3DX decodes to 32 bits a pixel, a float DDS or a Radiance or
    // float pixmap to its own 64 or 128.
    unsigned pixelBytes = 4;
    // The faces of a cube, the layers of a volume: each as large as the image.
    unsigned faces = 1;
};

// Empty when the image's header fits its bytes: a DDS with a pixel format the decoder reads (DXT1-5, 8 to 32-bit RGB,
// luminance, alpha or bump, the 16 and 32-bit float formats), at least one face, a mip count its size allows and at
// least the bytes its header announces (2-D, cube or volume, counted in 64 bits); a PNG whose header chunk is there; a
// JPEG whose frame header is there, of at most kMaxJpegScans scans; a BMP, DIB, TGA, Radiance HDR or portable pixmap
// (PPM, PGM, PBM, PFM) whose header gives its size. Every image is refused past kMaxImageEdge, and bytes of any other
// format are refused. Otherwise the reason, for a log line that names the image. Any bytes are safe to pass; facts
// may be null.
std::string ImageFault(const unsigned char* data, size_t size, ImageFacts* facts = nullptr);

// A file's first bytes hold the header of every format (a JPEG's frame header may lie further, after large
// application segments): read before the rest, they refuse most bad files unread.
constexpr size_t kImageHeadBytes = size_t(64) << 10;
// ImageFault on the first bytes of a file of fileSize bytes: empty when nothing in them refuses the file (ImageFault on
// the whole file still decides). A DDS is held to the file's size, what lies past the head is not judged.
std::string ImageHeadFault(const unsigned char* head, size_t headSize, uint64_t fileSize, ImageFacts* facts = nullptr);

// Empty when ImageFault finds nothing and the image is a DDS cube map of all six square faces at most
// kMaxDdsCubeFace; otherwise the reason.
std::string DdsCubeMapFault(const unsigned char* data, size_t size);
