// Decoding an image file without the device, so that a loader worker can pay the decode and the drawing thread only
// a copy: compressed pictures (JPEG, PNG, GIF, TIFF, BMP) become a plain 32-bit DDS, which Direct3D reads as it stands;
// a DDS or another raw format, whose cost its checked header bounds, is kept as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes the file's bytes into decoded (left empty when the bytes stand as they are); false, with a fault in the
// log's words, when it is no picture it can read.
using ImageDecoder = bool (*)(const unsigned char* data, size_t size, std::vector<unsigned char>& decoded,
        std::string& fault);

bool DecodeImageToDds(const unsigned char* data, size_t size, std::vector<unsigned char>& decoded, std::string& fault);

// The decoder the loaders use; nullptr restores DecodeImageToDds. Returns the one before.
ImageDecoder SetImageDecoder(ImageDecoder decoder);

// An image from outside the program decoded on a worker under the start's deadline, the file named in the log line
// of an abandonment: true with the bytes to create the texture from (decoded, or the image's own when decoded stays
// empty: a raw format, or a picture the system could not decode, whose creation then refuses it); false when it was
// abandoned.
bool DecodeBeforeDeadline(const std::string& name, const unsigned char* data, size_t size,
        std::vector<unsigned char>& decoded);

// The decode DecodeBeforeDeadline runs on its worker, for a job that reads the file as well: decoded receives the
// bytes to create the texture from, or stays empty when the image's own bytes serve (a raw format, a picture its
// header refuses or the system could not decode, whose creation then refuses it).
void DecodeOnThisThread(const unsigned char* data, size_t size, std::vector<unsigned char>& decoded);

enum class OutsideImage { Decoded, Missing, Refused };
// The same for a file that is read on the worker too, when it holds at most maxBytes; decoded holds the bytes to
// create the texture from. Missing is not logged.
OutsideImage ReadAndDecodeBeforeDeadline(
        const std::string& name, const std::wstring& path, uint64_t maxBytes, std::vector<unsigned char>& decoded);
