// Writes the woodland's textures: woodland-textures OUTPUT_DIR [PREVIEW_DIR] [NAME...]. With a preview folder every
// texture is also decoded back from what was written and saved as a PNG (cards over a grey-green backdrop), which is
// what we look at.
#include "Dds.h"
#include "Recipes.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace woodtex;

namespace {

// Walks a table of textures, draws each picture through its stored function and writes it as DDS
// or JPEG according to its kind. When a preview folder is given, the result is also laid over a
// checked backdrop and saved as PNG. Textures are handled one at a time, and one that fails is
// counted while the rest still run.
enum class Kind { Dds, Jpeg };

struct Texture {
    const char* file;
    Kind kind;
    // Format and mips are read only for Kind::Dds; a JPEG entry must fill them in, but they have
    // no effect.
    DdsFormat format;
    MipOptions mips;
    // Drawing is deferred to this call, so building the table costs little and entries that are
    // filtered out are never drawn.
    std::function<Canvas()> make;
};

const MipOptions Opaque {};
const MipOptions Card {true, 0.5f, true};
const MipOptions Soft {false, 0.5f, true};

// The file string serves both as the output name and as the name matched on the command line, so
// renaming an entry changes both.
std::vector<Texture> AllTextures()
{
    return {
            {"PineBark01.dds", Kind::Dds, DdsFormat::Dxt1, Opaque, [] { return PineBark(512); }},
            {"BirchBark01.dds", Kind::Dds, DdsFormat::Dxt1, Opaque, [] { return BirchBark(512); }},
            {"ForestGround01.dds", Kind::Dds, DdsFormat::Dxt1, Opaque, [] { return ForestGround(1024); }},
            {"Moss01.dds", Kind::Dds, DdsFormat::Dxt1, Opaque, [] { return Moss(512); }},
            {"Rock01.dds", Kind::Dds, DdsFormat::Dxt1, Opaque, [] { return Rock(512); }},
            {"PondWater01.dds", Kind::Dds, DdsFormat::Dxt5, Opaque, [] { return PondWater(1024); }},
            {"Leaves01.dds", Kind::Dds, DdsFormat::Dxt5, Card, [] { return LeafAtlas(512); }},
            {"GrassBlades01.dds", Kind::Dds, DdsFormat::Dxt5, Card, [] { return GrassBlades(512, 256); }},
            {"FallingLeaf01.dds", Kind::Dds, DdsFormat::Dxt5, Card, [] { return FallingLeaf(128); }},
            {"Bat01.dds", Kind::Dds, DdsFormat::Dxt5, Card, [] { return Bat(128); }},
            {"Sky01.jpg", Kind::Jpeg, DdsFormat::Dxt1, Opaque, [] { return Sky(1024, 512); }},
            {"SunGlow01.dds", Kind::Dds, DdsFormat::Argb8, Soft, [] { return SunGlow(128); }},
            {"SunHalo01.dds", Kind::Dds, DdsFormat::Argb8, Soft, [] { return SunHalo(128); }},
            {"LightRay01.dds", Kind::Dds, DdsFormat::Argb8, Soft, [] { return LightRay(64, 256); }},
            {"LightShaft02.dds", Kind::Dds, DdsFormat::Argb8, Soft, [] { return LightShaft(64, 256); }},
            {"SunSpike01.dds", Kind::Dds, DdsFormat::Argb8, Soft, [] { return SunSpike(32, 256); }},
            {"Grass_Surface01_01.jpg", Kind::Jpeg, DdsFormat::Dxt1, Opaque, [] { return GrassDensity(256); }},
            {"Grass_Surface01_Light.jpg", Kind::Jpeg, DdsFormat::Dxt1, Opaque, [] { return GrassLight(256); }},
            {"FarForest01.dds", Kind::Dds, DdsFormat::Dxt5, Card, [] { return FarForest(1024, 1024); }},
            {"ForestFloor_Light.jpg", Kind::Jpeg, DdsFormat::Dxt1, Opaque, [] { return FloorLight(1024); }},
            {"Fern01.dds", Kind::Dds, DdsFormat::Dxt5, Card, [] { return FernFrond(256, 512); }},
            {"Grass_Surface01_03.jpg", Kind::Jpeg, DdsFormat::Dxt1, Opaque, [] { return FernDensity(256); }},
            {"LogBark01.dds", Kind::Dds, DdsFormat::Dxt1, Opaque, [] { return LogBark(512); }},
    };
}

// Blends the picture over an opaque-looking check so that transparent parts and soft edges can be
// judged by eye; the input stays untouched.
Canvas OverBackdrop(const Canvas& c)
{
    Canvas out(c.w, c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            // Squares are 16 pixels wide: pixel (20, 5) gives 1 + 0, which is odd, so it gets the
            // darker tone.
            const bool check = ((x / 16) + (y / 16)) % 2 == 0;
            const Rgba back = check ? Hex(120, 128, 118) : Hex(96, 104, 96);
            // The pixel's alpha serves only as the blend weight; the colour itself goes in with
            // alpha 1.
            out.At(x, y) = Lerp(back, Rgba {c.At(x, y).r, c.At(x, y).g, c.At(x, y).b, 1}, c.At(x, y).a);
        }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: woodland-textures OUTPUT_DIR [PREVIEW_DIR] [NAME...]\n");
        return 2;
    }
    const std::string out = argv[1];
    // Names can only follow a preview argument; passing an empty one skips the previews but still
    // allows a selection.
    const std::string preview = argc > 2 ? argv[2] : "";
    // The min keeps the range valid: with argc 2 both ends are argv + 2 and the list is empty,
    // which selects every texture.
    std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
    int failures = 0;
    for (const Texture& t : AllTextures()) {
        // The match is exact, extension included: "Moss01.dds" selects an entry, "Moss01" does
        // not.
        if (!only.empty() && std::find(only.begin(), only.end(), std::string(t.file)) == only.end()) continue;
        std::printf("%s\n", t.file);
        // Flushed before the drawing starts, so the name shows while a slow texture is still being
        // made.
        std::fflush(stdout);
        const Canvas picture = t.make();
        const std::string path = out + "/" + t.file;
        bool ok;
        Canvas seen;
        if (t.kind == Kind::Dds) {
            // The read runs only after a successful write and fills seen from the file, so the
            // preview shows what the chosen format did to the picture.
            ok = WriteDds(path, BuildMips(picture, t.mips), t.format) && ReadDdsTop(path, seen);
        } else {
            ok = WriteWithConvert(path, picture, false, 88);
            // A JPEG is not read back; its preview shows the picture as drawn.
            seen = picture;
        }
        // A failed preview also counts as a failure, and the message below still names the
        // texture's own path.
        if (ok && !preview.empty()) ok = WriteWithConvert(preview + "/" + t.file + ".png", OverBackdrop(seen), false);
        if (!ok) {
            std::fprintf(stderr, "woodland-textures: could not write %s\n", path.c_str());
            ++failures;
        }
    }
    // Exit codes: 0 when everything succeeded, 1 when at least one texture failed, 2 for missing
    // arguments.
    return failures == 0 ? 0 : 1;
}
