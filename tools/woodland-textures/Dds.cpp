// Block compression (DXT1 and DXT5 colour by principal axis with a least-squares refinement, DXT5 alpha by end
// points), the DDS header and the preview decoder.
#include "Dds.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace woodtex {
namespace {

uint8_t ToByte(float v)
{
    // Adding 0.5 before the cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The
    // clamp keeps the result within 0 to 255, so the narrowing cannot wrap.
    return uint8_t(Clamp01(v) * 255.0f + 0.5f);
}

uint16_t Pack565(float r, float g, float b)
{
    const int R = int(Clamp01(r) * 31.0f + 0.5f), G = int(Clamp01(g) * 63.0f + 0.5f),
              B = int(Clamp01(b) * 31.0f + 0.5f);
    return uint16_t((R << 11) | (G << 5) | B);
}

void Unpack565(uint16_t c, float out[3])
{
    const int R = (c >> 11) & 31, G = (c >> 5) & 63, B = c & 31;
    // The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248
    // | 7 = 255, while a plain shift would stop at 248.
    out[0] = float((R << 3) | (R >> 2)) / 255.0f;
    out[1] = float((G << 2) | (G >> 4)) / 255.0f;
    out[2] = float((B << 3) | (B >> 2)) / 255.0f;
}

struct Block {
    // Texels run row by row, so texel i sits at x = i % 4, y = i / 4, the order in which the index
    // bits are packed.
    float rgb[16][3];
    float a[16];
};

float Dist2(const float* a, const float* b)
{
    const float dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    // Green errors weigh most and blue least, roughly as the eye sees them. The weights steer the
    // choice of index and the refit's acceptance test, not the axis or the least-squares sums.
    return dr * dr * 0.3f + dg * dg * 0.59f + db * db * 0.11f;
}

// Palette indices for two end points; returns the total error.
float AssignIndices(const Block& b, uint16_t c0, uint16_t c1, uint8_t idx[16])
{
    float p[4][3];
    Unpack565(c0, p[0]);
    Unpack565(c1, p[1]);
    for (int k = 0; k < 3; ++k) {
        // Entry 2 lies nearer c0 and entry 3 nearer c1. The weights in CompressColour and the
        // palette in ReadDdsTop follow the same order and must change with it.
        p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
        p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
    }
    float err = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0;
        float bd = 1e9f;
        for (int j = 0; j < 4; ++j) {
            const float d = Dist2(b.rgb[i], p[j]);
            if (d < bd) {
                bd = d;
                best = j;
            }
        }
        idx[i] = uint8_t(best);
        err += bd;
    }
    return err;
}

void CompressColour(const Block& b, uint8_t out[8])
{
    float mean[3] = {0, 0, 0};
    for (auto& c : b.rgb)
        for (int k = 0; k < 3; ++k) mean[k] += c[k] / 16;
    // The upper triangle of the symmetric covariance matrix: rr, rg, rb, gg, gb, bb.
    float cov[6] = {0, 0, 0, 0, 0, 0};
    for (auto& c : b.rgb) {
        const float r = c[0] - mean[0], g = c[1] - mean[1], bl = c[2] - mean[2];
        cov[0] += r * r;
        cov[1] += r * g;
        cov[2] += r * bl;
        cov[3] += g * g;
        cov[4] += g * bl;
        cov[5] += bl * bl;
    }
    // Power iteration: multiplying by the covariance matrix again and again turns the vector
    // towards the direction in which the block's colours spread most. It starts on the grey
    // diagonal.
    float axis[3] = {1, 1, 1};
    for (int it = 0; it < 8; ++it) {
        const float x = cov[0] * axis[0] + cov[1] * axis[1] + cov[2] * axis[2];
        const float y = cov[1] * axis[0] + cov[3] * axis[1] + cov[4] * axis[2];
        const float z = cov[2] * axis[0] + cov[4] * axis[1] + cov[5] * axis[2];
        const float n = std::sqrt(x * x + y * y + z * z);
        // A block of a single colour has no spread, so n is about 0. Stopping here avoids the
        // division and keeps the last axis; both end points then fall on about the mean.
        if (n < 1e-9f) break;
        axis[0] = x / n;
        axis[1] = y / n;
        axis[2] = z / n;
    }
    float lo = 1e9f, hi = -1e9f;
    for (auto& c : b.rgb) {
        const float t = (c[0] - mean[0]) * axis[0] + (c[1] - mean[1]) * axis[1] + (c[2] - mean[2]) * axis[2];
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    float e0[3], e1[3];
    for (int k = 0; k < 3; ++k) {
        e0[k] = mean[k] + axis[k] * hi;
        e1[k] = mean[k] + axis[k] * lo;
    }
    uint16_t c0 = Pack565(e0[0], e0[1], e0[2]), c1 = Pack565(e1[0], e1[1], e1[2]);
    uint8_t idx[16];
    float err = AssignIndices(b, c0, c1, idx);
    // Least-squares refit of the end points for the chosen indices, kept when it lowers the error.
    for (int pass = 0; pass < 2; ++pass) {
        // The share of c0 in each palette entry, by index; c1 has the rest. Index 2 is two thirds
        // c0, as in AssignIndices.
        static const float wts[4] = {1.0f, 0.0f, 2.0f / 3, 1.0f / 3};
        float aa = 0, bb = 0, ab = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
        for (int i = 0; i < 16; ++i) {
            const float wa = wts[idx[i]], wb = 1 - wa;
            aa += wa * wa;
            bb += wb * wb;
            ab += wa * wb;
            for (int k = 0; k < 3; ++k) {
                ax[k] += wa * b.rgb[i][k];
                bx[k] += wb * b.rgb[i][k];
            }
        }
        // The determinant of the 2x2 normal equations. It vanishes when all texels share one
        // index, since one blend cannot fix two end points: with index 0 throughout, aa = 16 and
        // bb = ab = 0.
        const float det = aa * bb - ab * ab;
        if (std::fabs(det) < 1e-8f) break;
        float n0[3], n1[3];
        for (int k = 0; k < 3; ++k) {
            // Cramer's rule for aa * n0 + ab * n1 = ax and ab * n0 + bb * n1 = bx, one channel at
            // a time.
            n0[k] = (ax[k] * bb - bx[k] * ab) / det;
            n1[k] = (bx[k] * aa - ax[k] * ab) / det;
        }
        const uint16_t d0 = Pack565(n0[0], n0[1], n0[2]), d1 = Pack565(n1[0], n1[1], n1[2]);
        uint8_t idx2[16];
        const float err2 = AssignIndices(b, d0, d1, idx2);
        // The solution is exact only before clamping and rounding to 5:6:5, so the packed pair can
        // turn out worse than the one it came from. A pass without gain also ends the loop, as the
        // next would start from the same indices.
        if (err2 >= err) break;
        err = err2;
        c0 = d0;
        c1 = d1;
        std::memcpy(idx, idx2, 16);
    }
    // Four-colour mode needs c0 > c1; swapping the end points swaps indices 0<->1 and 2<->3.
    if (c0 < c1) {
        std::swap(c0, c1);
        for (auto& i : idx) i ^= 1;
    } else if (c0 == c1) {
        // Equal end points select DXT1's three-colour mode, in which index 3 means transparent
        // black. Index 0 is the plain colour in either mode.
        for (auto& i : idx) i = 0;
    }
    out[0] = uint8_t(c0 & 0xff);
    out[1] = uint8_t(c0 >> 8);
    out[2] = uint8_t(c1 & 0xff);
    out[3] = uint8_t(c1 >> 8);
    uint32_t bits = 0;
    // Two bits a texel, the first texel lowest: texel 5 takes bits 10 and 11.
    for (int i = 0; i < 16; ++i) bits |= uint32_t(idx[i]) << (2 * i);
    std::memcpy(out + 4, &bits, 4);
}

void CompressAlpha(const Block& b, uint8_t out[8])
{
    int lo = 255, hi = 0;
    int a[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = ToByte(b.a[i]);
        lo = std::min(lo, a[i]);
        hi = std::max(hi, a[i]);
    }
    // The larger value goes first, which selects the mode with six values in between. If both are
    // equal the format reads the other mode, but then every texel matches entry 0 exactly and gets
    // index 0.
    out[0] = uint8_t(hi);
    out[1] = uint8_t(lo);
    int pal[8];
    pal[0] = hi;
    pal[1] = lo;
    // Entries 2 to 7 step from hi down to lo in sevenths, in whole numbers: for 255 and 0, entry 2
    // is 1530 / 7 = 218 and entry 7 is 255 / 7 = 36.
    for (int k = 1; k < 7; ++k) pal[k + 1] = ((7 - k) * hi + k * lo) / 7;
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        int best = 0, bd = 1 << 20;
        for (int j = 0; j < 8; ++j) {
            const int d = std::abs(pal[j] - a[i]);
            if (d < bd) {
                bd = d;
                best = j;
            }
        }
        bits |= uint64_t(best) << (3 * i);
    }
    // Sixteen 3-bit indices make 48 bits, written low byte first whatever the host's byte order.
    for (int k = 0; k < 6; ++k) out[2 + k] = uint8_t(bits >> (8 * k));
}

Block FetchBlock(const Canvas& c, int bx, int by)
{
    Block b;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Blocks that hang over the edge repeat the last column or row: at width 6, block 1
            // reads columns 4, 5, 5, 5. A 1x1 level fills its whole block with its one texel.
            const Rgba& p = c.At(std::min(bx * 4 + i, c.w - 1), std::min(by * 4 + j, c.h - 1));
            b.rgb[j * 4 + i][0] = p.r;
            b.rgb[j * 4 + i][1] = p.g;
            b.rgb[j * 4 + i][2] = p.b;
            b.a[j * 4 + i] = p.a;
        }
    return b;
}

void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    // Copies in the host's byte order, while DDS fields are little endian, so this expects a
    // little-endian host. The vector must already reach at + 4 bytes.
    std::memcpy(v.data() + at, &x, 4);
}
uint32_t GetU32(const std::vector<uint8_t>& v, size_t at)
{
    uint32_t x;
    std::memcpy(&x, v.data() + at, 4);
    return x;
}

} // namespace

std::vector<Canvas> BuildMips(const Canvas& top, const MipOptions& options)
{
    std::vector<Canvas> mips {top};
    if (options.bleed) BleedColour(mips[0]);
    // Measured once on the untouched top level, so every smaller level aims at the same coverage
    // and errors do not add up down the chain.
    const float target = options.alphaTested ? Coverage(top, options.alphaThreshold, 1.0f) : 0.0f;
    while (mips.back().w > 1 || mips.back().h > 1) {
        // Each level is made from the one before it, after that level's coverage and bleed steps.
        Canvas next = Downsample(mips.back());
        if (options.alphaTested) KeepCoverage(next, target, options.alphaThreshold);
        if (options.bleed) BleedColour(next);
        mips.push_back(std::move(next));
    }
    return mips;
}

bool WriteDds(const std::string& path, const std::vector<Canvas>& mips, DdsFormat format)
{
    // Four bytes of magic and a 124-byte header, zeroed so that fields not set below read as 0.
    // The list of levels must not be empty and must start with the largest.
    std::vector<uint8_t> file(128, 0);
    std::memcpy(file.data(), "DDS ", 4);
    const Canvas& top = mips.front();
    PutU32(file, 4, 124);
    // Caps, height, width, pixel format, mip count, and a linear size (compressed) or a row pitch (uncompressed).
    PutU32(file, 8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | (format != DdsFormat::Argb8 ? 0x80000 : 0x8));
    PutU32(file, 12, uint32_t(top.h));
    PutU32(file, 16, uint32_t(top.w));
    const bool dxt = format != DdsFormat::Argb8;
    const uint32_t blockBytes = format == DdsFormat::Dxt1 ? 8 : 16;
    // Sizes round up to whole blocks: a 6x6 top level in DXT1 takes 2 * 2 * 8 = 32 bytes.
    PutU32(file, 20,
            dxt ? uint32_t(std::max(1, (top.w + 3) / 4) * std::max(1, (top.h + 3) / 4)) * blockBytes
                : uint32_t(top.w * 4));
    PutU32(file, 28, uint32_t(mips.size()));
    PutU32(file, 76, 32);
    if (dxt) {
        PutU32(file, 80, 0x4); // four-cc
        std::memcpy(file.data() + 84, format == DdsFormat::Dxt1 ? "DXT1" : "DXT5", 4);
    } else {
        PutU32(file, 80, 0x1 | 0x40); // alpha pixels, RGB
        PutU32(file, 88, 32);
        // Masks of a little-endian 32-bit pixel, hence the byte order blue, green, red, alpha in
        // which the texels are written below.
        PutU32(file, 92, 0x00ff0000);
        PutU32(file, 96, 0x0000ff00);
        PutU32(file, 100, 0x000000ff);
        PutU32(file, 104, 0xff000000);
    }
    PutU32(file, 108, 0x1000 | 0x8 | 0x400000); // texture, complex, mip map
    for (const Canvas& level : mips) {
        if (dxt) {
            // Levels under 4 texels still take one full block.
            for (int by = 0; by < std::max(1, (level.h + 3) / 4); ++by)
                for (int bx = 0; bx < std::max(1, (level.w + 3) / 4); ++bx) {
                    const Block b = FetchBlock(level, bx, by);
                    uint8_t out[16];
                    if (format == DdsFormat::Dxt5) {
                        // A DXT5 block holds its 8 alpha bytes first and its colour after them;
                        // ReadDdsTop skips them in the same way.
                        CompressAlpha(b, out);
                        CompressColour(b, out + 8);
                    } else {
                        CompressColour(b, out);
                    }
                    file.insert(file.end(), out, out + blockBytes);
                }
        } else {
            for (const Rgba& p : level.px) {
                const uint8_t bgra[4] = {ToByte(p.b), ToByte(p.g), ToByte(p.r), ToByte(p.a)};
                file.insert(file.end(), bgra, bgra + 4);
            }
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The close comes first in the expression so that it happens even after a short write. Its
    // result counts too, because buffered data may only fail to reach the disk then.
    return (std::fclose(f) == 0) && ok;
}

bool ReadDdsTop(const std::string& path, Canvas& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> v;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    if (v.size() < 128 || std::memcmp(v.data(), "DDS ", 4) != 0) return false;
    const int h = int(GetU32(v, 12)), w = int(GetU32(v, 16));
    out = Canvas(w, h);
    const bool dxt = (GetU32(v, 80) & 0x4) != 0;
    if (!dxt) {
        for (size_t i = 0; i < out.px.size() && 128 + i * 4 + 3 < v.size(); ++i) {
            const uint8_t* p = &v[128 + i * 4];
            out.px[i] = Rgba {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
        }
        return true;
    }
    // Any other four-cc is decoded as DXT1, with 8-byte blocks and full alpha.
    const bool dxt5 = std::memcmp(v.data() + 84, "DXT5", 4) == 0;
    const size_t blockBytes = dxt5 ? 16 : 8;
    size_t at = 128;
    for (int by = 0; by < (h + 3) / 4; ++by)
        for (int bx = 0; bx < (w + 3) / 4; ++bx, at += blockBytes) {
            // A file that ends too early fails here, with out already resized and the earlier
            // blocks filled in.
            if (at + blockBytes > v.size()) return false;
            const uint8_t* blk = &v[at];
            float alpha[16];
            for (float& a : alpha) a = 1;
            if (dxt5) {
                int pal[8] = {blk[0], blk[1]};
                // The same whole-number steps as in CompressAlpha, so the preview shows the values
                // the encoder chose between.
                for (int k = 1; k < 7; ++k) pal[k + 1] = ((7 - k) * blk[0] + k * blk[1]) / 7;
                uint64_t bits = 0;
                for (int k = 0; k < 6; ++k) bits |= uint64_t(blk[2 + k]) << (8 * k);
                for (int i = 0; i < 16; ++i) alpha[i] = pal[(bits >> (3 * i)) & 7] / 255.0f;
                blk += 8;
            }
            const uint16_t c0 = uint16_t(blk[0] | (blk[1] << 8)), c1 = uint16_t(blk[2] | (blk[3] << 8));
            float p[4][3];
            Unpack565(c0, p[0]);
            Unpack565(c1, p[1]);
            for (int k = 0; k < 3; ++k) {
                // The four-colour palette is used without comparing c0 and c1. That fits blocks
                // from CompressColour, which have c0 > c1 or, for equal end points, only index 0.
                p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
                p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
            }
            uint32_t bits;
            std::memcpy(&bits, blk + 4, 4);
            for (int i = 0; i < 16; ++i) {
                const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Texels beyond the edge are the padding FetchBlock repeated and have no place in
                // the canvas.
                if (x >= w || y >= h) continue;
                const float* c = p[(bits >> (2 * i)) & 3];
                out.At(x, y) = Rgba {c[0], c[1], c[2], alpha[i]};
            }
        }
    return true;
}

bool WriteWithConvert(const std::string& path, const Canvas& c, bool alpha, int quality)
{
    const std::string pam = path + ".tmp.pam";
    FILE* f = std::fopen(pam.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL 255\nTUPLTYPE %s\nENDHDR\n", c.w, c.h, alpha ? 4 : 3,
            alpha ? "RGB_ALPHA" : "RGB");
    for (const Rgba& p : c.px) {
        // Alpha comes last, so an RGB export just writes the first three bytes.
        const uint8_t b[4] = {ToByte(p.r), ToByte(p.g), ToByte(p.b), ToByte(p.a)};
        std::fwrite(b, 1, alpha ? 4 : 3, f);
    }
    // Closing flushes the buffered pixels, which must be on disk before convert opens the file.
    std::fclose(f);
    const std::string cmd = "convert '" + pam + "' -strip -quality " + std::to_string(quality)
            + " -sampling-factor 1x1 '" + path + "'";
    const int rc = std::system(cmd.c_str());
    // The temporary file goes whether convert succeeded or not, so rc is kept from before.
    std::remove(pam.c_str());
    return rc == 0;
}

} // namespace woodtex
