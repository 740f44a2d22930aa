// The caps the texture maps put on the images a scene file names: each lies far above what our scenes use, so that a
// damaged or hostile image is refused, or made smaller, with a log line instead of taking the run's memory.
#pragma once

#include <cstddef>
#include <cstdint>

// Images with a longer edge are refused: a one-colour PNG of a megabyte at 16384 x 16384 decodes to a gigabyte. Our
// scenes' largest image is 1024 pixels wide.
constexpr unsigned kMaxImageEdge = 4096;
// A progressive JPEG is decoded once a scan (about 6 ms a scan at 4096 x 4096): more scans are refused before the
// decoder sees them. libjpeg's progression writes 10 for a colour image and 6 for a grey one; six times that leaves room
// for hand-written scripts, and holds the decoder to under half a second.
constexpr unsigned kMaxJpegScans = 64;
// Faces larger than this are no environment map a frame can afford.
constexpr unsigned kMaxDdsCubeFace = 4096;
// No image file within kMaxImageEdge takes more (a DDS of 128-bit pixels with all its mip levels): a larger file is
// refused before it is read.
constexpr size_t kMaxImageFileBytes = size_t(384) << 20;
// No texture of a scene file's map is made larger on a side than this, whatever its record asks: twice the largest
// our scenes ask for (1024).
constexpr unsigned kMaxTextureEdge = 2048;
// An environment cube map is made no larger on a side: six faces of 1024 x 1024 take 24 MB; our scenes have no cube
// maps.
constexpr unsigned kMaxCubeEdge = 1024;
// What the textures of one scene file may take together. The woodland's take about 30 MB; a small hostile file of
// one-colour images could ask for gigabytes.
constexpr uint64_t kMaxFileTextureBytes = uint64_t(256) << 20;
