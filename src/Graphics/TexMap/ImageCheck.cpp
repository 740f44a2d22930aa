// Image header checks, in 64-bit arithmetic: every number of a header is outside input.
#include "Graphics/TexMap/ImageCheck.h"

#include "Utils/ByteOrder.h"
#include "Utils/FormatString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Recognises an image format from its leading bytes and checks its header's numbers, returning the
// reason for refusal or an empty string. The public functions lead to CheckImage, which picks a
// checker by format; the checkers record the size they read in ImageFacts and test it with
// EdgeFault. The size of the whole file travels beside the bytes at hand, so a head that was cut
// short is not blamed for what lies beyond it. DDS gets the deepest check, with its mip levels
// added up and compared with the file's size.
const size_t kDdsHeaderBytes = 128; // "DDS " and the 124-byte header
const uint32_t kDepthFlag = 0x800000;
const uint32_t kCubeMap = 0x200;
const uint32_t kAllFaces = 0xFC00;
const uint32_t kVolume = 0x200000;
const uint32_t kFourCCFlag = 0x4;
const uint32_t kPlainFlags = 0x40 | 0x2 | 0x20000 | 0x80000; // RGB, alpha only, luminance, bump (du/dv)

struct PixelLayout {
    uint32_t blockBytes = 0; // bytes of a 4x4 block, or 0 for a plain format
    uint32_t pixelBytes = 0;
};

// Reads up to offset 91 without a check, so the caller must have made sure of the full header. On
// true either blockBytes or pixelBytes is set, and LevelBytes chooses by the first being nonzero.
bool ReadPixelLayout(const unsigned char* header, PixelLayout& layout)
{
    const uint32_t flags = ReadLittleEndian32(header + 80);
    if (flags & kFourCCFlag) {
        const unsigned char* code = header + 84;
        if (std::memcmp(code, "DXT", 3) == 0 && code[3] >= '1' && code[3] <= '5') {
            layout.blockBytes = code[3] == '1' ? 8 : 16;
            return true;
        }
        // The float formats travel as their Direct3D format numbers.
        switch (ReadLittleEndian32(code)) {
        case 111: layout.pixelBytes = 2; return true; // R16F
        case 112:
        case 114: layout.pixelBytes = 4; return true; // G16R16F, R32F
        case 36:
        case 113:
        case 115: layout.pixelBytes = 8; return true;  // A16B16G16R16 (and F), G32R32F
        case 116: layout.pixelBytes = 16; return true; // A32B32G32R32F
        default: return false;
        }
    }
    if (!(flags & kPlainFlags)) return false;
    const uint32_t bits = ReadLittleEndian32(header + 88);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    layout.pixelBytes = bits / 8;
    return true;
}

// Each side is rounded up to whole blocks separately: 10 x 3 pixels in 8-byte blocks make 3 * 1 *
// 8 = 24 bytes.
uint64_t LevelBytes(uint64_t width, uint64_t height, const PixelLayout& layout)
{
    if (layout.blockBytes)
        return std::max<uint64_t>(1, (width + 3) / 4) * std::max<uint64_t>(1, (height + 3) / 4) * layout.blockBytes;
    return width * height * layout.pixelBytes;
}

// A side of exactly kMaxImageEdge passes. Checkers call this before relying on the size, which
// keeps later sums bounded.
std::string EdgeFault(unsigned width, unsigned height)
{
    if (width == 0 || height == 0) return FormatString("an image of %u x %u pixels", width, height);
    if (width > kMaxImageEdge || height > kMaxImageEdge)
        return FormatString("an image of %u x %u pixels, more than %u on a side", width, height, kMaxImageEdge);
    return std::string();
}

// size is the bytes at hand, whole the file's (more when only its head was read).
std::string DdsFault(const unsigned char* data, size_t size, uint64_t whole, ImageFacts& facts)
{
    if (size < kDdsHeaderBytes) return FormatString("%u bytes, shorter than a DDS header", unsigned(size));
    if (ReadLittleEndian32(data + 4) != 124) return "no DDS header";
    // The facts are written before the checks, so a caller can see the announced size of a refused
    // image too.
    facts.height = ReadLittleEndian32(data + 12);
    facts.width = ReadLittleEndian32(data + 16);
    const uint32_t caps2 = ReadLittleEndian32(data + 112);
    facts.cube = (caps2 & kCubeMap) != 0;
    // The depth field counts just when the volume bit and the depth flag are both set; otherwise
    // it is ignored and depth is 1.
    const bool volume = (caps2 & kVolume) && (ReadLittleEndian32(data + 8) & kDepthFlag);
    const uint32_t depth = volume ? ReadLittleEndian32(data + 24) : 1;
    std::string fault = EdgeFault(facts.width, facts.height);
    if (!fault.empty()) return fault;
    if (depth == 0 || depth > kMaxImageEdge) return FormatString("a volume of depth %u", unsigned(depth));
    uint32_t faces = 1;
    if (facts.cube) {
        faces = 0;
        // bit &= bit - 1 clears the lowest set bit, so the loop runs once per face present: 0xFC00
        // counts 6, 0x0C00 counts 2. Incomplete cubes pass here; DdsCubeMapFault is the stricter
        // one.
        for (uint32_t bit = kAllFaces & caps2; bit; bit &= bit - 1) ++faces;
        if (faces == 0) return "a cube map of no face";
    }
    PixelLayout layout;
    if (!ReadPixelLayout(data, layout)) return "a pixel format that is not read";
    // Block formats leave pixelBytes at 0, so for them the value already in facts stands.
    facts.pixelBytes = std::max<unsigned>(facts.pixelBytes, layout.pixelBytes);
    // For a volume this counts depth slices as well as faces.
    facts.faces = faces * depth;
    uint32_t levels = std::max<uint32_t>(1, ReadLittleEndian32(data + 28));
    uint32_t mostLevels = 1;
    // The longest side decides, since shorter ones stay at 1 while it goes on halving: 256 x 64
    // allows 9 levels.
    for (uint32_t side = std::max(std::max(facts.width, facts.height), depth); side > 1; side >>= 1) ++mostLevels;
    if (levels > mostLevels)
        return FormatString("%u mip levels, more than an image of %u x %u pixels has", unsigned(levels),
                facts.width, facts.height);
    uint64_t needed = 0;
    uint64_t width = facts.width, height = facts.height, layers = depth;
    // A volume loses depth from level to level too. A 4 x 4 x 4 volume of 4-byte pixels with 3
    // levels needs 256 + 32 + 4 = 292 bytes.
    for (; levels > 0; --levels) {
        needed += LevelBytes(width, height, layout) * layers;
        width = std::max<uint64_t>(1, width / 2);
        height = std::max<uint64_t>(1, height / 2);
        layers = std::max<uint64_t>(1, layers / 2);
    }
    // Each face carries its own full chain of levels.
    needed *= faces;
    // Compared with the whole file, not with the bytes at hand, so a head alone is enough. whole
    // is at least size, and size at least the header, so the subtraction cannot wrap.
    if (needed > whole - kDdsHeaderBytes)
        return FormatString("its header announces %llu bytes of pixels, the file holds %llu",
                (unsigned long long)needed, (unsigned long long)(whole - kDdsHeaderBytes));
    return std::string();
}

// The 33 bytes asked for are 8 of signature, 4 of length, 4 of type, 13 of data and 4 of CRC. The
// CRC's value is not verified.
std::string PngFault(const unsigned char* data, size_t size, ImageFacts& facts)
{
    // The signature, then the header chunk: its length, "IHDR", width, height and five more bytes, and its CRC.
    if (size < 33 || ReadBigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return "a PNG without its header chunk";
    facts.width = ReadBigEndian32(data + 16);
    facts.height = ReadBigEndian32(data + 20);
    return EdgeFault(facts.width, facts.height);
}

// Past a scan's entropy-coded data, or bytes where a marker should be (the decoder passes over them too): to the next
// 0xFF that starts a marker, neither a stuffed zero nor a restart.
size_t SkipToMarker(const unsigned char* data, size_t size, size_t at)
{
    // For FF 00 12 FF FF DA the stuffed pair is passed, then one fill byte, and offset 4 is
    // returned, where FF DA starts.
    while (at < size) {
        const void* found = std::memchr(data + at, 0xFF, size - at);
        // Returning size means no marker is left, which ends the loop in JpegFault.
        if (!found) return size;
        at = size_t(static_cast<const unsigned char*>(found) - data);
        if (at + 1 >= size) return size;
        const unsigned char next = data[at + 1];
        if (next == 0xFF)
            at += 1; // fill byte
        else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            at += 2;
        else
            return at;
    }
    return size;
}

// cut: the bytes are a file's head, and what lies past them is not judged.
std::string JpegFault(const unsigned char* data, size_t size, bool cut, ImageFacts& facts)
{
    // Markers after the start of image, each with its length: the frame header gives the size, then every scan is
    // counted up to the end of image (the decoder goes over the whole picture once a scan).
    size_t at = 2;
    // Set once a frame header with an acceptable size was read. Before that, damaged markers
    // refuse the image; afterwards they are skipped over.
    bool framed = false;
    unsigned scans = 0;
    // Two marker bytes and two length bytes must be at hand, which covers the reads at the head of
    // the loop.
    while (at + 4 <= size) {
        if (data[at] != 0xFF) {
            if (!framed) return "a JPEG whose markers are damaged";
            at = SkipToMarker(data, size, at);
            continue;
        }
        const unsigned char marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // These markers stand alone, with no length after them, so just their two bytes are
        // passed.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9) break;
        if (marker == 0xDA && !framed) break; // the scan before any frame header
        // High byte first. The length counts its own two bytes, so a value below 2 cannot be right
        // and would not lead past the field.
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2) {
            if (!framed) return "a JPEG whose markers are damaged";
            at = SkipToMarker(data, size, at + 2);
            continue;
        }
        // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditioning).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // The first frame header supplies the size; later ones are stepped over like other
        // segments.
        if (frame && !framed) {
            // If the head ends inside the frame header, the size cannot be judged and the image
            // passes.
            if (at + 9 > size && cut) return std::string();
            if (length < 8 || at + 9 > size) return "a JPEG whose frame header is cut";
            // The height follows the marker, the length and one precision byte. FF C0 00 11 08 01
            // E0 02 80 gives height 480 and width 640.
            facts.height = unsigned(data[at + 5]) << 8 | data[at + 6];
            facts.width = unsigned(data[at + 7]) << 8 | data[at + 8];
            const std::string fault = EdgeFault(facts.width, facts.height);
            if (!fault.empty()) return fault;
            framed = true;
        }
        // The length leaves out the two marker bytes, hence the extra 2. A length that points past
        // the data simply ends the loop.
        at += 2 + length;
        if (marker == 0xDA) {
            // Exactly kMaxJpegScans scans are still accepted; the next one refuses the image.
            if (++scans > kMaxJpegScans)
                return FormatString("a JPEG of more than %u scans", kMaxJpegScans);
            // The coded data after a scan header has no length of its own, so the next marker has
            // to be searched for.
            at = SkipToMarker(data, size, at);
        }
    }
    // A head that ran out before the frame header passes; a whole file without one does not.
    return framed || (cut && at >= size) ? std::string() : "a JPEG without a frame header";
}

// A Windows bitmap's info header, after the 14-byte file header of a BMP or at the start of a DIB.
std::string BitmapInfoFault(const unsigned char* data, size_t size, size_t at, ImageFacts& facts)
{
    if (size < at + 4) return "a bitmap without its info header";
    const uint32_t headerSize = ReadLittleEndian32(data + at);
    // The 12-byte header stores width and height as 16-bit numbers, the longer ones as signed
    // 32-bit numbers.
    if (headerSize == 12) {
        if (size < at + 8) return "a bitmap whose info header is cut";
        facts.width = unsigned(data[at + 4]) | unsigned(data[at + 5]) << 8;
        facts.height = unsigned(data[at + 6]) | unsigned(data[at + 7]) << 8;
        return EdgeFault(facts.width, facts.height);
    }
    if (headerSize < 16 || headerSize > 1024) return FormatString("a bitmap info header of %u bytes", headerSize);
    if (size < at + 12) return "a bitmap whose info header is cut";
    const int32_t width = int32_t(ReadLittleEndian32(data + at + 4));
    const int32_t height = int32_t(ReadLittleEndian32(data + at + 8));
    // A negative height is a picture stored top row first.
    facts.width = width < 0 ? 0 : unsigned(width);
    // Subtracting in unsigned arithmetic gives the magnitude without signed overflow, even for the
    // lowest 32-bit value: -480 becomes 480.
    facts.height = height < 0 ? 0u - unsigned(height) : unsigned(height);
    // Handled apart from EdgeFault so that the message shows the negative width instead of the 0
    // stored in facts.
    if (width < 0) return FormatString("a bitmap %d pixels wide", int(width));
    return EdgeFault(facts.width, facts.height);
}

// A DIB has no signature and begins with its header's size, so just these exact sizes are taken as
// a sign of one.
bool IsDibHeaderSize(uint32_t headerSize)
{
    return headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64
            || headerSize == 108 || headerSize == 124;
}

// TGA has no signature: a header whose colour-map type, image type and depth are all ones the format has.
bool LooksLikeTga(const unsigned char* data, size_t size)
{
    // The full 18-byte header must be there; TgaFault relies on this and reads its offsets without
    // checking again.
    if (size < 18 || data[1] > 1) return false;
    const unsigned char type = data[2];
    const bool typeKnown = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const unsigned char bits = data[16];
    return typeKnown && (bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32);
}

std::string TgaFault(const unsigned char* data, ImageFacts& facts)
{
    facts.width = unsigned(data[12]) | unsigned(data[13]) << 8;
    facts.height = unsigned(data[14]) | unsigned(data[15]) << 8;
    return EdgeFault(facts.width, facts.height);
}

// The next decimal number of a text header, after blanks (and, in portable pixmaps, comments); false past the
// header's bytes or on anything else.
bool ReadHeaderNumber(const unsigned char* data, size_t size, size_t& at, bool comments, uint64_t& value)
{
    // Goes round again after a comment, because more blanks or another comment may follow before
    // the number.
    for (;;) {
        while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n')) ++at;
        if (!comments || at >= size || data[at] != '#') break;
        while (at < size && data[at] != '\n') ++at;
    }
    if (at >= size || data[at] < '0' || data[at] > '9') return false;
    value = 0;
    while (at < size && data[at] >= '0' && data[at] <= '9') {
        value = value * 10 + unsigned(data[at++] - '0');
        // Tested after each digit, so value is below 2^32 before the next multiplication and
        // cannot overflow 64 bits. It also lets callers narrow the result to 32 bits without loss.
        if (value > 0xFFFFFFFFu) return false;
    }
    return true;
}

std::string PnmFault(const unsigned char* data, size_t size, bool cut, ImageFacts& facts)
{
    // Starts behind the two signature characters.
    size_t at = 2;
    uint64_t width = 0, height = 0;
    if (!ReadHeaderNumber(data, size, at, true, width) || !ReadHeaderNumber(data, size, at, true, height))
        return cut && at >= size ? std::string() : "a portable pixmap whose header gives no size";
    facts.width = unsigned(width);
    facts.height = unsigned(height);
    return EdgeFault(facts.width, facts.height);
}

// Radiance: lines of text up to an empty one, then the resolution line, such as "-Y 480 +X 640".
std::string HdrFault(const unsigned char* data, size_t size, bool cut, ImageFacts& facts)
{
    size_t at = 0;
    for (;;) {
        // When no newline is left, find gives the end of the data, so end equals size and the test
        // below catches it.
        const size_t end = size_t(std::find(data + at, data + size, '\n') - data);
        if (end >= size) return cut ? std::string() : "a Radiance image whose header has no end";
        // A newline right at the start of a line marks the empty line that closes the text header.
        const bool empty = end == at;
        at = end + 1;
        if (empty) break;
    }
    uint64_t sizes[2] = {0, 0};
    bool xSecond = false;
    for (int i = 0; i < 2; ++i) {
        // A head that stops before the axis letters is not judged; a whole file that does so is
        // refused.
        if (at + 2 > size && cut) return std::string();
        if (at + 2 > size || (data[at] != '-' && data[at] != '+') || (data[at + 1] != 'X' && data[at + 1] != 'Y'))
            return "a Radiance image without its resolution line";
        if (i == 1) xSecond = data[at + 1] == 'X';
        at += 2;
        if (!ReadHeaderNumber(data, size, at, false, sizes[i]))
            return cut && at >= size ? std::string() : "a Radiance image without its resolution line";
        while (at < size && data[at] == ' ') ++at;
    }
    // The axis letters decide which number is the width, as either may come first. "-Y 480 +X 640"
    // reads 480 and 640 with X second, so the width is 640 and the height 480.
    facts.width = unsigned(xSecond ? sizes[1] : sizes[0]);
    facts.height = unsigned(xSecond ? sizes[0] : sizes[1]);
    return EdgeFault(facts.width, facts.height);
}

std::string CheckImage(const unsigned char* data, size_t size, uint64_t whole, ImageFacts* facts)
{
    // True when just the head of the file is at hand. The JPEG, pixmap and Radiance checkers then
    // accept running out of bytes.
    const bool cut = size < whole;
    ImageFacts read;
    std::string fault;
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The order matters: formats with a clear signature are tried ahead of the weaker TGA test,
    // which looks at just three header fields and could match other data. Each test checks size
    // before it reads.
    if (!data || size == 0) {
        fault = "no bytes";
    } else if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) {
        read.kind = ImageKind::Dds;
        fault = DdsFault(data, size, whole, read);
    } else if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
        read.kind = ImageKind::Png;
        fault = PngFault(data, size, read);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        read.kind = ImageKind::Jpeg;
        fault = JpegFault(data, size, cut, read);
    } else if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        read.kind = ImageKind::Bmp;
        fault = BitmapInfoFault(data, size, 14, read);
    } else if (size >= 4 && IsDibHeaderSize(ReadLittleEndian32(data))) {
        read.kind = ImageKind::Dib;
        fault = BitmapInfoFault(data, size, 0, read);
    } else if (size >= 2 && data[0] == '#' && data[1] == '?') {
        read.kind = ImageKind::Hdr;
        read.pixelBytes = 16;
        fault = HdrFault(data, size, cut, read);
    } else if (size >= 2 && data[0] == 'P' && ((data[1] >= '1' && data[1] <= '6') || data[1] == 'F' || data[1] == 'f')) {
        read.kind = ImageKind::Pnm;
        if (data[1] == 'F') read.pixelBytes = 16;
        fault = PnmFault(data, size, cut, read);
    } else if (LooksLikeTga(data, size)) {
        read.kind = ImageKind::Tga;
        fault = TgaFault(data, read);
    } else {
        fault = "an image of no format that is read";
    }
    // Copied out on a fault as well, so the caller learns the kind and whatever was read before
    // the refusal.
    if (facts) *facts = read;
    return fault;
}

} // namespace

std::string ImageFault(const unsigned char* data, size_t size, ImageFacts* facts)
{
    // The bytes at hand are the whole file here, so running out of them counts as a fault.
    return CheckImage(data, size, size, facts);
}

std::string ImageHeadFault(const unsigned char* head, size_t headSize, uint64_t fileSize, ImageFacts* facts)
{
    // The smaller number bounds what is read and the larger stands for the whole, so size cannot
    // exceed whole; the subtraction in DdsFault depends on that.
    return CheckImage(head, std::min<uint64_t>(headSize, fileSize), std::max<uint64_t>(headSize, fileSize), facts);
}

// Runs the general check first and then adds the demands of an environment cube. The signature
// test up front makes CheckImage take its DDS branch, and the size test covers the read of the
// face bits below.
std::string DdsCubeMapFault(const unsigned char* data, size_t size)
{
    if (!data || size < kDdsHeaderBytes) return FormatString("%u bytes, shorter than a DDS header", unsigned(size));
    if (std::memcmp(data, "DDS ", 4) != 0) return "no DDS header";
    ImageFacts facts;
    std::string fault = ImageFault(data, size, &facts);
    if (!fault.empty()) return fault;
    // The general check accepts a cube with at least one face, so the full set is asked for here.
    if ((ReadLittleEndian32(data + 112) & (kCubeMap | kAllFaces)) != (kCubeMap | kAllFaces))
        return "not a cube map of six faces";
    if (facts.width != facts.height || facts.width > kMaxDdsCubeFace)
        return FormatString("faces of %u x %u pixels (square, at most %u)", facts.width, facts.height, kMaxDdsCubeFace);
    return std::string();
}
