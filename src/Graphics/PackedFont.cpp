/*
 * Turns a packed font image into a glyph table and one page texture. File, memory and resource
 * loads all meet in ReadImage, which has ParseImage check the image and build the glyphs, then
 * yields the page bytes; CreatePageTexture makes the texture from them. Reading needs no texture,
 * so ReadFile and MakePage can also be called as two separate steps, in that order.
 */
#include "Graphics/PackedFont.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/ImageCheck.h"
#include "Graphics/TexMap/ImageDecode.h"
#include "Utils/ByteOrder.h"
#include "Utils/CappedFileRead.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"
#include "Utils/ProgramFolder.h"

namespace {

int32_t ReadInt32(const BYTE* p)
{
    return int32_t(ReadLittleEndian32(p));
}

uint32_t ReadUInt32(const BYTE* p)
{
    return uint32_t(ReadInt32(p));
}

// Low byte first: the bytes AC 20 give 0x20AC.
WCHAR ReadUnit(const BYTE* p)
{
    return WCHAR(p[0] | p[1] << 8);
}

// The byte of the system ANSI code page that stands exactly for the UTF-16
// unit. Units without one (and best-fit look-alikes) are refused, so that they
// never land on the default character's glyph.
bool UnitToAnsiByte(WCHAR unit, unsigned char* out)
{
    // Under UTF-8, WideCharToMultiByte fails when given a used-default pointer, and units from
    // 0x80 up need several bytes, so only ASCII has a one-byte form here.
    if (GetACP() == CP_UTF8) {
        if (unit >= 0x80) return false;
        *out = static_cast<unsigned char>(unit);
        return true;
    }
    char byte = 0;
    BOOL usedDefault = FALSE;
    // A character that takes two bytes in a double-byte code page does not fit the one-byte
    // buffer; the call then returns 0 and the unit is refused.
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &unit, 1, &byte, 1, nullptr, &usedDefault) != 1
            || usedDefault)
        return false;
    *out = static_cast<unsigned char>(byte);
    return true;
}

void LogRefused(const char* source, const char* reason)
{
    LogPrintf(&MainLog, "PackedFont: font %s refused: %s\n", source, reason);
}

// The sections follow one another without gaps: header, glyph records, kerning pairs, page. The
// constructor reads up to byte 31 unchecked, so the image size must be tested first, as ParseImage
// does.
struct Header {
    int codeKind;
    int32_t lineHeight, pageWidth, pageHeight;
    uint32_t pageSize, glyphCount, kerningCount;

    // The character after "fnt0" is the code kind: '1' gives 1, and anything but a digit counts as
    // 0.
    explicit Header(const BYTE* image)
        : codeKind(image[4] >= '0' && image[4] <= '9' ? image[4] - '0' : 0), lineHeight(ReadInt32(image + 8)),
          pageWidth(ReadInt32(image + 12)), pageHeight(ReadInt32(image + 16)), pageSize(ReadUInt32(image + 20)),
          glyphCount(ReadUInt32(image + 24)), kerningCount(ReadUInt32(image + 28))
    { }

    // 64-bit, so that no count can wrap the sum around.
    uint64_t GlyphsOffset() const { return PackedFont::HeaderSize; }
    uint64_t KerningOffset() const { return GlyphsOffset() + uint64_t(PackedFont::GlyphRecordSize) * glyphCount; }
    uint64_t PageOffset() const { return KerningOffset() + uint64_t(PackedFont::KerningPairSize) * kerningCount; }
    uint64_t TotalSize() const { return PageOffset() + pageSize; }
};

} // namespace

int PackedFont::Glyph::GetKerning(unsigned char next) const
{
    auto it = kerning.find(next);
    return it == kerning.end() ? 0 : it->second;
}

PackedFont::~PackedFont()
{
    ReleaseTexture();
}

// Before an image is parsed the table may be empty, so a shared default glyph stands in. A
// reference into the table ends with the next successful parse, which replaces the table.
const PackedFont::Glyph& PackedFont::GetGlyph(unsigned char code) const
{
    static const Glyph absent;
    return code < m_Glyphs.size() ? m_Glyphs[code] : absent;
}

// Each check relies on the ones before it. The glyphs are built in a local table and swapped in at
// the end, so a refused image leaves the current glyphs and line height as they were.
bool PackedFont::ParseImage(const void* image, unsigned size, const char* source)
{
    const BYTE* bytes = static_cast<const BYTE*>(image);
    char reason[160];
    if (!bytes) {
        LogRefused(source, "no data");
        return false;
    }
    if (size < HeaderSize) {
        std::snprintf(reason, sizeof(reason), "%u bytes are shorter than the %u-byte header", size, HeaderSize);
        LogRefused(source, reason);
        return false;
    }
    if (std::memcmp(bytes, "fnt0", 4) != 0) {
        LogRefused(source, "it does not start with \"fnt0\"");
        return false;
    }
    const Header header(bytes);
    // Past this test every glyph record, kerning pair and page byte lies inside the image, which
    // is why the loops below have no bounds checks. Extra bytes after the page are accepted.
    if (header.TotalSize() > size) {
        std::snprintf(reason, sizeof(reason),
                "its header announces %u glyphs, %u kerning pairs and a %u-byte page (%llu bytes) "
                "but it holds %u bytes",
                header.glyphCount, header.kerningCount, header.pageSize,
                static_cast<unsigned long long>(header.TotalSize()), size);
        LogRefused(source, reason);
        return false;
    }
    // The page size divides the glyph coordinates below, so zero must not get through.
    if (header.pageWidth <= 0 || header.pageHeight <= 0) {
        std::snprintf(reason, sizeof(reason), "its page is %i x %i pixels", header.pageWidth, header.pageHeight);
        LogRefused(source, reason);
        return false;
    }

    // One entry for each value of an unsigned char, so any code can index it directly.
    std::vector<Glyph> glyphs(256);
    const float pageWidth = float(header.pageWidth);
    const float pageHeight = float(header.pageHeight);
    const BYTE* record = bytes + header.GlyphsOffset();
    for (uint32_t i = 0; i < header.glyphCount; ++i, record += GlyphRecordSize) {
        unsigned char code = record[0];
        // Kind 1 stores a UTF-16 unit, and a glyph with no ANSI byte is skipped; in other kinds
        // the first byte is the code itself.
        if (header.codeKind == 1 && !UnitToAnsiByte(ReadUnit(record), &code)) continue;
        Glyph& glyph = glyphs[code];
        const float x = float(ReadInt32(record + 12));
        const float y = float(ReadInt32(record + 16));
        glyph.present = true;
        glyph.width = float(ReadInt32(record + 20));
        glyph.height = float(ReadInt32(record + 24));
        // Pixels become fractions of the page: on a 256-pixel-wide page, x 64 and width 16 give u
        // 0.25 and uSize 0.0625, so the right corners lie at 0.3125.
        const float u = x / pageWidth;
        const float v = y / pageHeight;
        glyph.uSize = glyph.width / pageWidth;
        glyph.vSize = glyph.height / pageHeight;
        // A code given twice takes its last record whole.
        glyph.corners = {{u, v}, {u + glyph.uSize, v}, {u + glyph.uSize, v + glyph.vSize}, {u, v + glyph.vSize}};
        glyph.xOffset = float(ReadInt32(record + 4));
        glyph.yOffset = float(ReadInt32(record + 8));
        glyph.advance = float(ReadInt32(record + 28));
    }

    const BYTE* pair = bytes + header.KerningOffset();
    for (uint32_t i = 0; i < header.kerningCount; ++i, pair += KerningPairSize) {
        unsigned char first, second;
        // Kerning codes are read as UTF-16 units whatever the code kind. A pair is dropped if
        // either side has no ANSI byte; a repeated pair keeps its last amount.
        if (!UnitToAnsiByte(ReadUnit(pair), &first) || !UnitToAnsiByte(ReadUnit(pair + 2), &second)) continue;
        glyphs[first].kerning[second] = ReadInt32(pair + 4);
    }

    m_Glyphs.swap(glyphs);
    m_nLineHeight = header.lineHeight;
    return true;
}

bool PackedFont::ReadImage(const void* image, unsigned size, const char* source, std::vector<BYTE>& page)
{
    page.clear();
    if (!ParseImage(image, size, source)) return false;
    const Header header(static_cast<const BYTE*>(image));
    const BYTE* pageBytes = static_cast<const BYTE*>(image) + header.PageOffset();
    // Direct3D decodes the page on the drawing thread: its checked header is what bounds that decode.
    std::string fault = ImageFault(pageBytes, header.pageSize);
    // A false result with no fault means the page was not converted: it stays empty here and the
    // original bytes are copied below for Direct3D to read.
    if (fault.empty() && !DecodeImageToDds(pageBytes, header.pageSize, page, fault)) page.clear();
    if (!fault.empty()) {
        LogPrintf(&MainLog, "PackedFont: the page of font %s is refused: %s\n", source, fault.c_str());
        return false;
    }
    if (page.empty()) page.assign(pageBytes, pageBytes + header.pageSize);
    return true;
}

bool PackedFont::ReadFile(const char* path, std::vector<BYTE>& page)
{
    page.clear();
    std::vector<BYTE> bytes;
    uint64_t size = 0;
    const CappedRead read = ReadCappedFile(ProgramFolderPathW(path ? path : ""), kMaxFileBytes, bytes, &size);
    // A missing file gives false without a log line; other read failures are logged.
    if (read == CappedRead::Missing) return false;
    if (read != CappedRead::Read) {
        LogRefused(path, CappedReadFault(read, size, kMaxFileBytes).c_str());
        return false;
    }
    return ReadImage(bytes.data(), unsigned(bytes.size()), path, page);
}

bool PackedFont::MakePage(const std::vector<BYTE>& page, const char* source)
{
    return CreatePageTexture(page.data(), unsigned(page.size()), source);
}

bool PackedFont::Load(const BYTE* image, unsigned size, const char* source)
{
    std::vector<BYTE> page;
    // The old texture is touched only once the new page has been accepted.
    return ReadImage(image, size, source, page) && MakePage(page, source);
}

bool PackedFont::LoadFromMemory(const void* image, unsigned size)
{
    return Load(static_cast<const BYTE*>(image), size, "in memory");
}

bool PackedFont::LoadFromFile(const char* path)
{
    std::vector<BYTE> page;
    return ReadFile(path, page) && MakePage(page, path);
}

bool PackedFont::LoadFromResource(const char* name)
{
    HRSRC resource = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10) /* RT_RCDATA in the ANSI form */);
    if (!resource) return false;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    // The resource bytes are needed only during this call, since the glyphs and page are copied
    // out of them.
    const bool result = Load(static_cast<const BYTE*>(bytes), SizeofResource(nullptr, resource), name);
    FreeResource(loaded);
    return result;
}

bool PackedFont::CreatePageTexture(const BYTE* page, unsigned pageSize, const char* source)
{
    // The old texture goes first, so a failure below leaves the font with none.
    ReleaseTexture();
    IDirect3DTexture9* texture = nullptr;
    // D3DX_DEFAULT takes the size from the image, rounded up to a power of two, and the triangle
    // filter stretches the page to it: 300 pixels become 512. Glyph coordinates still match
    // because they are fractions of the page.
    const HRESULT hr = CResourceManager::Instance()->D3DXCreateTextureFromFileInMemoryEx(page, pageSize, D3DX_DEFAULT,
            D3DX_DEFAULT, 1, D3DFMT_UNKNOWN, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, D3DX_FILTER_BOX, nullptr,
            &texture);
    if (FAILED(hr)) {
        LogPrintf(&MainLog, "PackedFont: cannot make the page texture of font %s: %s\n", source, GetDXErrorName(hr));
        return false;
    }
    m_pTexture = texture;
    return true;
}

void PackedFont::ReleaseTexture()
{
    if (!m_pTexture) return;
    // The manager, if there is one, is told while the pointer is still valid, so this must come
    // before Release.
    if (CResourceManager* manager = CResourceManager::Existing()) manager->OnLoadedTextureReleased(m_pTexture);
    m_pTexture->Release();
    m_pTexture = nullptr;
}
