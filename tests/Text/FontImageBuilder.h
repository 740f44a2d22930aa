#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Writes "fnt0" font images for tests: a header, glyph records, kerning pairs
// and a small page picture (an uncompressed 32-bit TGA).
struct FontImageBuilder {
    struct GlyphRecord {
        uint32_t code; // byte 0 (or UTF-16 unit in bytes 0-1 for code kind 1)
        int32_t xOffset, yOffset, x, y, width, height, advance;
    };
    struct Pair {
        uint16_t first, second;
        int32_t amount;
    };

    char codeKind = '0';
    int32_t lineHeight = 20;
    int32_t pageWidth = 64, pageHeight = 64;
    std::vector<GlyphRecord> glyphs;
    std::vector<Pair> pairs;
    std::vector<uint8_t> page = SolidTga(4, 4, 0xFFFFFFFF);

    // The image as the header announces it (counts and page size from the lists).
    std::vector<uint8_t> Build() const;

    // A TGA of one colour (A8R8G8B8), top-left origin.
    static std::vector<uint8_t> SolidTga(int width, int height, uint32_t argb);
    static void PutInt32(std::vector<uint8_t>& out, int32_t v);
    static void SetUInt32(std::vector<uint8_t>& image, size_t offset, uint32_t v);
};

// The bytes of an RT_RCDATA resource of the test program; empty when missing.
std::vector<uint8_t> ReadRcData(const char* name);
