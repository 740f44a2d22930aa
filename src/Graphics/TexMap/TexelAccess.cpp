// Texel layouts of the uncompressed formats and the operations on them.
#include "Graphics/TexMap/TexelAccess.h"

#include <cstring>

#include "Utils/Log.h"

namespace {
// Gives the uncompressed formats one common path: LayoutOf describes a format as bit fields,
// LoadTexel and StoreTexel move a texel between memory and an integer, and Unpack, Scale and
// PackField convert single fields to and from floats. Reads, writes, fills and copies are built
// from these, and a format without a layout is left untouched. Fills lock a level or surface, walk
// its texels and unlock it; the source of the colours is a template parameter, so arrays and
// functions share the same loop. Writes load the old texel first, so the bits they do not set
// survive. No state is kept between calls.
struct Field {
    unsigned shift;
    uint32_t largest; // 0: the format has no such field
};

// A texel is at most four bytes, so it fits the uint32_t that the helpers work on. Code that gets
// a layout must test bytes for 0 before using it.
struct TexelLayout {
    unsigned bytes; // 0: not handled
    Field r, g, b, a;
};

// Shifts count from the lowest bit of the little-endian texel. The X formats share a case with
// their A twins, so their unused top bits are treated as an alpha field. The bump formats borrow
// the colour fields: u is in r, v in g, and the luminance of L6V5U5 in b; their bits are handled
// as unsigned numbers.
TexelLayout LayoutOf(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return {4, {16, 255}, {8, 255}, {0, 255}, {24, 255}};
    case D3DFMT_R8G8B8: return {3, {16, 255}, {8, 255}, {0, 255}, {0, 0}};
    case D3DFMT_R5G6B5: return {2, {11, 31}, {5, 63}, {0, 31}, {0, 0}};
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return {2, {10, 31}, {5, 31}, {0, 31}, {15, 1}};
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: return {2, {8, 15}, {4, 15}, {0, 15}, {12, 15}};
    case D3DFMT_A8R3G3B2: return {2, {5, 7}, {2, 7}, {0, 3}, {8, 255}};
    case D3DFMT_V8U8: return {2, {0, 255}, {8, 255}, {0, 0}, {0, 0}};
    case D3DFMT_L6V5U5: return {2, {0, 31}, {5, 31}, {10, 63}, {0, 0}};
    default: return {0, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
    }
}

// Builds the integer byte by byte, lowest first, which also handles the three-byte format and
// needs no alignment. The R5G6B5 bytes 1F F8 give 0xF81F: red 31, green 0, blue 31.
uint32_t LoadTexel(const unsigned char* at, unsigned bytes)
{
    uint32_t texel = 0;
    for (unsigned i = 0; i < bytes; ++i) texel |= uint32_t(at[i]) << (8 * i);
    return texel;
}

void StoreTexel(unsigned char* at, unsigned bytes, uint32_t texel)
{
    for (unsigned i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(texel >> (8 * i));
}

// Dividing by the largest value makes a full field exactly 1, whatever its width. A missing field
// reads as 0, so the alpha of an R8G8B8 texel is 0 and not 1.
float Unpack(uint32_t texel, const Field& field)
{
    return field.largest == 0 ? 0.0f : float((texel >> field.shift) & field.largest) / float(field.largest);
}

// component x largest, truncated toward zero and masked to the field.
uint32_t Scale(float component, uint32_t largest)
{
    const float product = component * float(largest);
    // Converting a float outside the int32 range is undefined, so such products become 0. The test
    // is written as a negation so that not-a-number, which fails both comparisons, is caught too.
    if (!(product > -2147483648.0f && product < 2147483648.0f)) return 0;
    // Truncation means that 0.5 in a five-bit field is 15.5 and stores 15. The mask wraps and does
    // not clamp: 2.0 in an eight-bit field is 510 and stores 254, so callers should keep
    // components within 0 to 1.
    return static_cast<uint32_t>(static_cast<int32_t>(product)) & largest;
}

// Replaces one field and leaves the other bits alone. For green in R5G6B5 the mask is 63 << 5 =
// 0x7E0, so writing 0 into 0xFFFF gives 0xF81F.
uint32_t PackField(uint32_t texel, const Field& field, uint32_t value)
{
    if (field.largest == 0) return texel;
    const uint32_t mask = field.largest << field.shift;
    return (texel & ~mask) | ((value << field.shift) & mask);
}

uint32_t PackColour(uint32_t texel, const TexelLayout& layout, float r, float g, float b)
{
    texel = PackField(texel, layout.r, Scale(r, layout.r.largest));
    texel = PackField(texel, layout.g, Scale(g, layout.g.largest));
    return PackField(texel, layout.b, Scale(b, layout.b.largest));
}

// Precise enough that three full components average to 1.0 in float. A shorter constant such as
// 0.333333 would fall just below, and truncation in Scale would turn the alpha of white into 254.
const float OneThird = 0.33333334f;

// Writes colour and, where the format has alpha, alpha from the average.
void WriteAveragedTexel(unsigned char* row, const TexelLayout& layout, unsigned x, const ColourTriple& colour)
{
    unsigned char* at = row + x * layout.bytes;
    uint32_t texel = PackColour(LoadTexel(at, layout.bytes), layout, colour.r, colour.g, colour.b);
    // The average is taken from the colour as given, before it is cut down to the field widths.
    // (1, 0.5, 0) averages 0.5, which is 127 in an eight-bit alpha.
    texel = PackField(texel, layout.a, Scale((colour.r + colour.g + colour.b) * OneThird, layout.a.largest));
    StoreTexel(at, layout.bytes, texel);
}

// Asks for colours column by column, so a source that depends on call order sees all of column 0
// first. Rows are found through Pitch, which counts bytes and can exceed the width times the texel
// size. Where the source returns false the texel stays as it was.
template <class Source>
void FillLockedLevel(
        const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, const TexelLayout& layout, const Source& colourAt)
{
    unsigned char* bits = static_cast<unsigned char*>(locked.pBits);
    for (unsigned x = 0; x < desc.Width; ++x)
        for (unsigned y = 0; y < desc.Height; ++y) {
            ColourTriple colour;
            if (colourAt(x, y, colour)) WriteAveragedTexel(bits + size_t(y) * locked.Pitch, layout, x, colour);
        }
}

// The array's entry, when it has one (a short array leaves texels alone).
struct ArraySource {
    // Held by reference, so the array must outlive the fill. Each column's length is checked on
    // its own, so columns may differ in length.
    const ColourArray& colours;
    bool operator()(unsigned x, unsigned y, ColourTriple& colour) const
    {
        if (x >= colours.size() || y >= colours[x].size()) return false;
        colour = colours[x][y];
        return true;
    }
};

// sourceForLevel is called with the level number and returns the source for that level. A level
// that cannot be described or locked is skipped without a log line, and the others are still
// filled.
template <class Source> void FillTextureLevels(IDirect3DTexture9* texture, const Source& sourceForLevel)
{
    if (!texture) return;
    D3DSURFACE_DESC desc;
    if (FAILED(texture->GetLevelDesc(0, &desc))) return;
    // The levels of a texture share one format, so the layout is found once; only the size in desc
    // is read again for each level.
    const TexelLayout layout = LayoutOf(desc.Format);
    if (layout.bytes == 0) return;
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        D3DLOCKED_RECT locked;
        if (FAILED(texture->GetLevelDesc(level, &desc)) || FAILED(texture->LockRect(level, &locked, nullptr, 0)))
            continue;
        FillLockedLevel(locked, desc, layout, sourceForLevel(level));
        texture->UnlockRect(level);
    }
}

void AlphaFromColour(const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, const TexelLayout& layout)
{
    unsigned char* bits = static_cast<unsigned char*>(locked.pBits);
    for (unsigned y = 0; y < desc.Height; ++y) {
        unsigned char* row = bits + size_t(y) * locked.Pitch;
        for (unsigned x = 0; x < desc.Width; ++x) {
            unsigned char* at = row + x * layout.bytes;
            const uint32_t texel = LoadTexel(at, layout.bytes);
            // Uses the colour as stored. With the one-bit alpha of A1R5G5B5 only a pure white
            // texel gets alpha 1, since any lower average truncates to 0.
            const float average
                    = (Unpack(texel, layout.r) + Unpack(texel, layout.g) + Unpack(texel, layout.b)) * OneThird;
            StoreTexel(at, layout.bytes, PackField(texel, layout.a, Scale(average, layout.a.largest)));
        }
    }
}
} // namespace

bool ReadTexel(const void* row, D3DFORMAT format, unsigned x, TexelColour& colour)
{
    const TexelLayout layout = LayoutOf(format);
    if (layout.bytes == 0) return false;
    const uint32_t texel = LoadTexel(static_cast<const unsigned char*>(row) + x * layout.bytes, layout.bytes);
    colour.r = Unpack(texel, layout.r);
    colour.g = Unpack(texel, layout.g);
    colour.b = Unpack(texel, layout.b);
    colour.a = Unpack(texel, layout.a);
    return true;
}

bool WriteTexel(void* row, D3DFORMAT format, unsigned x, const TexelColour& colour)
{
    const TexelLayout layout = LayoutOf(format);
    if (layout.bytes == 0) return false;
    unsigned char* at = static_cast<unsigned char*>(row) + x * layout.bytes;
    // PackColour replaces only the r, g and b fields of the loaded texel, so the old alpha stays
    // and colour.a is not used.
    StoreTexel(at, layout.bytes, PackColour(LoadTexel(at, layout.bytes), layout, colour.r, colour.g, colour.b));
    return true;
}

bool CopyTextureLevel(IDirect3DSurface9* destination, IDirect3DSurface9* source)
{
    if (!destination || !source) return false;
    D3DSURFACE_DESC to, from;
    if (FAILED(destination->GetDesc(&to)) || FAILED(source->GetDesc(&from))) return false;
    // The common rectangle starts at the top left corner and nothing is scaled. Texels pass
    // through float colours, so the two formats may differ.
    const UINT rows = to.Height < from.Height ? to.Height : from.Height;
    const UINT columns = to.Width < from.Width ? to.Width : from.Width;

    D3DLOCKED_RECT toLocked, fromLocked;
    if (FAILED(destination->LockRect(&toLocked, nullptr, 0))) {
        LogPrintf(&MainLog, "FAILED to lock destination texture!\n");
        return false;
    }
    if (FAILED(source->LockRect(&fromLocked, nullptr, 0))) {
        LogPrintf(&MainLog, "FAILED to lock source texture!\n");
        // The destination is already locked here and must be unlocked before leaving.
        destination->UnlockRect();
        return false;
    }
    for (UINT y = 0; y < rows; ++y) {
        const unsigned char* fromRow
                = static_cast<const unsigned char*>(fromLocked.pBits) + size_t(y) * fromLocked.Pitch;
        unsigned char* toRow = static_cast<unsigned char*>(toLocked.pBits) + size_t(y) * toLocked.Pitch;
        for (UINT x = 0; x < columns; ++x) {
            TexelColour colour;
            // A source format without a layout gives no colour: the texel stays.
            if (ReadTexel(fromRow, from.Format, x, colour)) WriteTexel(toRow, to.Format, x, colour);
        }
    }
    source->UnlockRect();
    destination->UnlockRect();
    // The size is judged after the copy, so false does not mean that the destination is unchanged.
    return to.Width == from.Width && to.Height == from.Height;
}

bool CopyTexture(IDirect3DTexture9* destination, IDirect3DTexture9* source)
{
    if (!destination || !source) return false;
    D3DSURFACE_DESC desc;
    if (FAILED(source->GetLevelDesc(0, &desc))) return false;
    // DXT formats store blocks of 4 x 4 texels, so there is no single texel to unpack.
    switch (desc.Format) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5: LogPrintf(&MainLog, "FAILED to read info from DXT texture!\n"); return false;
    default: break;
    }
    const DWORD toLevels = destination->GetLevelCount();
    const DWORD fromLevels = source->GetLevelCount();
    // Differing level counts make the result false, but the common levels are still copied: with 5
    // and 3 levels, levels 0 to 2 are.
    bool result = toLevels == fromLevels;
    const DWORD levels = toLevels < fromLevels ? toLevels : fromLevels;
    for (DWORD level = 0; level < levels; ++level) {
        IDirect3DSurface9* to = nullptr;
        IDirect3DSurface9* from = nullptr;
        bool copied = false;
        if (SUCCEEDED(destination->GetSurfaceLevel(level, &to)) && SUCCEEDED(source->GetSurfaceLevel(level, &from)))
            copied = CopyTextureLevel(to, from);
        // GetSurfaceLevel adds a reference to each surface it returns. When the first call fails
        // the second is not made, and from is still null.
        if (from) from->Release();
        if (to) to->Release();
        result = result && copied;
    }
    return result;
}

void FillTexture(IDirect3DTexture9* texture, const ColourArray& colours)
{
    // The level is ignored, so smaller levels are not scaled versions: a 128 x 128 level takes the
    // top left 128 x 128 entries of the array.
    FillTextureLevels(texture, [&colours](DWORD) { return ArraySource {colours}; });
}

void FillTextureWithFunction(IDirect3DTexture9* texture, const ColourFunction& function)
{
    // Checked before any level is locked; otherwise the same exception would come from the first
    // call and leave the level locked. The function runs while its level is locked.
    if (!function) throw std::bad_function_call();
    FillTextureLevels(texture, [&function](DWORD level) {
        // The level is captured by value because this inner function is used after the outer one
        // has returned.
        return [&function, level](unsigned x, unsigned y, ColourTriple& colour) {
            colour = function(level, x, y);
            return true;
        };
    });
}

namespace {
// Locks the whole surface and hands every texel's address to the writer;
// a format outside the layouts is left alone and reported as done.
template <class Writer> HRESULT RewriteSurface(IDirect3DSurface9* surface, const Writer& write)
{
    if (!surface) return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc;
    HRESULT hr = surface->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    const TexelLayout layout = LayoutOf(desc.Format);
    if (layout.bytes == 0) return S_OK;
    D3DLOCKED_RECT locked;
    hr = surface->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    write(locked, desc, layout);
    surface->UnlockRect();
    return hr;
}
} // namespace

HRESULT FillSurface(IDirect3DSurface9* surface, const ColourArray& colours)
{
    return RewriteSurface(
            surface, [&colours](const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, const TexelLayout& layout) {
                FillLockedLevel(locked, desc, layout, ArraySource {colours});
            });
}

HRESULT FillSurfaceWithColour(IDirect3DSurface9* surface, const TexelColour& colour)
{
    return RewriteSurface(
            surface, [&colour](const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, const TexelLayout& layout) {
                unsigned char* bits = static_cast<unsigned char*>(locked.pBits);
                for (unsigned x = 0; x < desc.Width; ++x)
                    for (unsigned y = 0; y < desc.Height; ++y) {
                        unsigned char* at = bits + size_t(y) * locked.Pitch + x * layout.bytes;
                        uint32_t texel = PackColour(LoadTexel(at, layout.bytes), layout, colour.r, colour.g, colour.b);
                        // Alpha comes from the given colour here, not from the average as in the
                        // array fills. PackField leaves the texel alone when the format has no
                        // alpha.
                        texel = PackField(texel, layout.a, Scale(colour.a, layout.a.largest));
                        StoreTexel(at, layout.bytes, texel);
                    }
            });
}

void SetSurfaceAlphaFromColour(IDirect3DSurface9* surface)
{
    // Formats without an alpha field stay as they are.
    RewriteSurface(surface, [](const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, const TexelLayout& layout) {
        if (layout.a.largest != 0) AlphaFromColour(locked, desc, layout);
    });
}

void SetTextureAlphaFromColour(IDirect3DTexture9* texture)
{
    if (!texture) return;
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        IDirect3DSurface9* surface = nullptr;
        if (FAILED(texture->GetSurfaceLevel(level, &surface))) continue;
        // Each level's alpha comes from its own colours, not from level 0.
        SetSurfaceAlphaFromColour(surface);
        surface->Release();
    }
}
