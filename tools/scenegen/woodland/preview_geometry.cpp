// A software preview of the woodland for looking at it on the host before the scene generator exists: renders the
// terrain, the grass surface tinted by its density, rocks, logs, trees, the far forest, the pond and the sky dome from
// a viewpoint with our textures (decoded from the DDS/JPEG files), a z-buffer, alpha-tested cards, a low warm sun and
// distance fog. With --cube it renders instead the six faces of the pond's reflection cube: the woodland seen from
// the middle of the pond, just over the water, as Direct3D lays out a cube map's faces (+X, -X, +Y, -Y, +Z, -Z, Y up,
// the cube's Z along the world's Y).
// preview_geometry TEXTURE_DIR OUT.png eyeX eyeY eyeZ atX atY atZ [width height]
// preview_geometry TEXTURE_DIR --cube OUT_PREFIX SIZE     (writes OUT_PREFIX0.jpg ... OUT_PREFIX5.jpg)
#include "GeometryMath.h"

#include "../../woodland-textures/Dds.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

using namespace woodland;

namespace {

struct Texture {
    woodtex::Canvas c;
    woodtex::Rgba Sample(float u, float v) const
    {
        if (c.w == 0) return woodtex::Rgba {1, 0, 1, 1};
        const int x = woodtex::Wrap(int(std::floor(u * c.w)), c.w), y = woodtex::Wrap(int(std::floor(v * c.h)), c.h);
        return c.At(x, y);
    }
};

Texture Load(const std::string& dir, const std::string& name)
{
    Texture t;
    const std::string path = dir + "/" + name;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".dds") {
        woodtex::ReadDdsTop(path, t.c);
    } else {
        const std::string ppm = "/tmp/preview_geometry_tex.ppm";
        if (std::system(("convert '" + path + "' " + ppm).c_str()) == 0) {
            FILE* f = std::fopen(ppm.c_str(), "rb");
            int w = 0, h = 0, mx = 0;
            if (f && std::fscanf(f, "P6 %d %d %d", &w, &h, &mx) == 3) {
                std::fgetc(f);
                t.c = woodtex::Canvas(w, h);
                for (auto& p : t.c.px) {
                    unsigned char b[3] = {0, 0, 0};
                    if (std::fread(b, 1, 3, f) != 3) break;
                    p = woodtex::Rgba {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, 1};
                }
            }
            if (f) std::fclose(f);
        }
    }
    return t;
}

struct Camera {
    Vec3 eye, fwd, right, up;
    float focal;
};

struct Frame {
    int w, h;
    std::vector<float> depth;
    woodtex::Canvas colour;
};

const Vec3 SunDir = Normalize(V(std::cos(SunAzimuthDegrees * Pi / 180) * std::cos(SunElevationDegrees * Pi / 180),
        std::sin(SunAzimuthDegrees* Pi / 180) * std::cos(SunElevationDegrees * Pi / 180),
        std::sin(SunElevationDegrees* Pi / 180)));

struct DrawVertex {
    Vec3 p, n;
    float u, v;
};

// Draws one triangle (world space) with a texture; `lit` false for the sky.
void Draw(Frame& f, const Camera& cam, const DrawVertex (&tri)[3], const Texture& tex, bool lit, bool fog,
        const woodtex::Rgba& tint)
{
    float sx[3], sy[3], iz[3];
    for (int k = 0; k < 3; ++k) {
        const Vec3 d = tri[k].p - cam.eye;
        const float z = Dot(d, cam.fwd);
        if (z < 0.1f) return; // no clipping: a preview drops triangles crossing the near plane
        iz[k] = 1.0f / z;
        sx[k] = f.w * 0.5f + Dot(d, cam.right) * cam.focal * iz[k];
        sy[k] = f.h * 0.5f - Dot(d, cam.up) * cam.focal * iz[k];
    }
    const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (std::fabs(area) < 1e-6f) return;
    const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    const int x1 = std::min(f.w - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    const int y1 = std::min(f.h - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float b0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
            float b1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
            float b2 = 1 - b0 - b1;
            if (b0 < 0 || b1 < 0 || b2 < 0) continue;
            const float z = b0 * iz[0] + b1 * iz[1] + b2 * iz[2];
            float& depth = f.depth[size_t(y) * f.w + x];
            if (z <= depth) continue;
            const float w0 = b0 * iz[0] / z, w1 = b1 * iz[1] / z, w2 = b2 * iz[2] / z;
            const float u = w0 * tri[0].u + w1 * tri[1].u + w2 * tri[2].u,
                        v = w0 * tri[0].v + w1 * tri[1].v + w2 * tri[2].v;
            woodtex::Rgba c = tex.Sample(u, v);
            if (c.a < 0.5f) continue;
            c.r *= tint.r;
            c.g *= tint.g;
            c.b *= tint.b;
            if (lit) {
                const Vec3 n = Normalize(tri[0].n * w0 + tri[1].n * w1 + tri[2].n * w2);
                const float sun = std::max(0.0f, Dot(n, SunDir));
                const float sky = 0.5f + 0.5f * n.z;
                c.r *= 0.30f * sky + 1.05f * sun;
                c.g *= 0.34f * sky + 0.92f * sun;
                c.b *= 0.42f * sky + 0.74f * sun;
            }
            if (fog) {
                const float dist = 1.0f / z;
                const float k = 1.0f - std::exp(-dist * 0.012f);
                c = woodtex::Lerp(c, woodtex::Hex(196, 190, 176), k);
            }
            depth = z;
            f.colour.At(x, y) = woodtex::Rgba {c.r, c.g, c.b, 1};
        }
}

template <typename M, typename P>
void DrawMesh(Frame& f, const Camera& cam, const M& mesh, const Texture& tex, P place, bool lit, bool fog,
        woodtex::Rgba tint = woodtex::Rgba {1, 1, 1, 1}, bool secondUv = false)
{
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
        DrawVertex tri[3];
        for (int k = 0; k < 3; ++k) {
            const auto& v = mesh.vertices[mesh.indices[t + k]];
            tri[k].p = place(V(v.px, v.py, v.pz));
            tri[k].n = Normalize(place(V(v.px, v.py, v.pz) + V(v.nx, v.ny, v.nz)) - tri[k].p);
            if constexpr (sizeof(v) == 40) {
                tri[k].u = secondUv ? v.u1 : v.u0;
                tri[k].v = secondUv ? v.v1 : v.v0;
            } else {
                tri[k].u = v.u;
                tri[k].v = v.v;
            }
        }
        // Back faces of solid meshes are skipped as the device would (clockwise fronts).
        if (mesh.solid) {
            const Vec3 face = Cross(tri[1].p - tri[0].p, tri[2].p - tri[0].p);
            if (Dot(face, cam.eye - tri[0].p) <= 0) continue;
        }
        Draw(f, cam, tri, tex, lit, fog, tint);
    }
}

// Draws the woodland into the frame, seen by the camera.
void RenderWoodland(const std::string& dir, Frame& f, const Camera& cam, bool withPond)
{
    auto identity = [](Vec3 p) { return p; };
    const Mesh sky = MakeSkyDome(SkyRadius);
    DrawMesh(
            f, cam, sky, Load(dir, "Sky01.jpg"), [&](Vec3 p) { return p + cam.eye; }, false, false);
    std::fill(f.depth.begin(), f.depth.end(), 0.0f);
    DrawMesh(f, cam, MakeTerrain(), Load(dir, "ForestGround01.dds"), identity, true, true);
    // The grass surface, in the preview a green tint where the density picture says grass grows.
    const Texture density = Load(dir, "Grass_Surface01_01.jpg");
    Texture grass;
    grass.c = woodtex::Canvas(density.c.w, density.c.h);
    for (size_t i = 0; i < grass.c.px.size(); ++i) {
        const float d = density.c.px[i].r;
        grass.c.px[i] = woodtex::Rgba {0.36f, 0.48f, 0.18f, d > 0.2f ? 1.0f : 0.0f};
    }
    DrawMesh(
            f, cam, MakeGrassSurface(), grass, [](Vec3 p) { return p + V(0, 0, 0.05f); }, true, true);
    if (withPond)
        DrawMesh(
                f, cam, MakeWaterDisc(PondRadius * 1.3f), Load(dir, "PondWater01.dds"),
                [](Vec3 p) { return p + V(PondX, PondY, WaterLevel); }, true, true);
    const Texture logBark = Load(dir, "LogBark01.dds");
    for (size_t i = 0; i < std::size(FallenLogs); ++i)
        DrawMesh(f, cam, MakeFallenLog(FallenLogs[i], 70 + uint32_t(i)), logBark, identity, true, true);
    DrawMesh(f, cam, MakeFarForest(), Load(dir, "FarForest01.dds"), identity, true, true);
    const Texture rock = Load(dir, "Rock01.dds");
    for (const RockPlacement& r : PlaceRocks(14)) {
        const float c = std::cos(r.rotation), s = std::sin(r.rotation);
        DrawMesh(
                f, cam, MakeRock(r.seed, r.radius), rock,
                [&](Vec3 p) { return V(p.x * c - p.y * s + r.x, p.x * s + p.y * c + r.y, p.z + r.z); }, true, true);
    }
    const Texture pineBark = Load(dir, "PineBark01.dds"), birchBark = Load(dir, "BirchBark01.dds");
    const Texture leaves = Load(dir, "Leaves01.dds");
    std::vector<Tree> pines, birches;
    for (int v = 0; v < 4; ++v) {
        pines.push_back(MakePine(uint32_t(10 + v), 16.0f + float(v) * 1.5f, TreeDetail::Full));
        birches.push_back(MakeBirch(uint32_t(20 + v), 12.0f + float(v) * 1.5f, TreeDetail::Full));
    }
    for (const TreePlacement& t : PlaceTrees(260, 4)) {
        if (std::getenv("ALL_TREES") == nullptr && std::sqrt(t.x * t.x + t.y * t.y) > TreeReach) continue;
        const Tree& tree = t.species == Species::Pine ? pines[size_t(t.variant)] : birches[size_t(t.variant)];
        const float c = std::cos(t.rotation) * t.scale, s = std::sin(t.rotation) * t.scale;
        auto place = [&](Vec3 p) { return V(p.x * c - p.y * s + t.x, p.x * s + p.y * c + t.y, p.z * t.scale + t.z); };
        DrawMesh(f, cam, tree.wood, t.species == Species::Pine ? pineBark : birchBark, place, true, true);
        DrawMesh(f, cam, tree.leaves, leaves, place, true, true);
    }
}

Frame MakeFrame(int w, int h)
{
    Frame f;
    f.w = w;
    f.h = h;
    f.depth.assign(size_t(f.w) * f.h, 0.0f);
    f.colour = woodtex::Canvas(f.w, f.h, woodtex::Rgba {0, 0, 0, 1});
    return f;
}

// The pond's reflection cube: each face a square 90-degree view from just over the water's middle. A face's picture
// runs right along the cube direction its s coordinate grows with and down along its t coordinate; a cube direction
// (x, y, z) is the world's (x, z, y).
int RenderCube(const std::string& dir, const std::string& prefix, int size)
{
    const Vec3 centre[6] = {V(1, 0, 0), V(-1, 0, 0), V(0, 1, 0), V(0, -1, 0), V(0, 0, 1), V(0, 0, -1)};
    const Vec3 sAxis[6] = {V(0, 0, -1), V(0, 0, 1), V(1, 0, 0), V(1, 0, 0), V(1, 0, 0), V(-1, 0, 0)};
    const Vec3 tAxis[6] = {V(0, -1, 0), V(0, -1, 0), V(0, 0, 1), V(0, 0, -1), V(0, -1, 0), V(0, -1, 0)};
    auto world = [](Vec3 c) { return V(c.x, c.z, c.y); };
    int failures = 0;
    for (int face = 0; face < 6; ++face) {
        Frame f = MakeFrame(size, size);
        Camera cam;
        cam.eye = V(PondX, PondY, WaterLevel + 0.4f);
        cam.fwd = world(centre[face]);
        cam.right = world(sAxis[face]);
        cam.up = world(tAxis[face]) * -1.0f;
        cam.focal = size * 0.5f; // 90 degrees across
        RenderWoodland(dir, f, cam, false);
        const std::string out = prefix + std::to_string(face) + ".jpg";
        if (!woodtex::WriteWithConvert(out, f.colour, false, 88)) ++failures;
    }
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[2]) == "--cube") return RenderCube(argv[1], argv[3], std::atoi(argv[4]));
    if (argc < 9) {
        std::fprintf(stderr, "usage: preview_geometry TEXTURE_DIR OUT.png eyeX eyeY eyeZ atX atY atZ [width height]\n"
                             "       preview_geometry TEXTURE_DIR --cube OUT_PREFIX SIZE\n");
        return 2;
    }
    const std::string dir = argv[1];
    const Vec3 eye = V(std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
    const Vec3 at = V(std::atof(argv[6]), std::atof(argv[7]), std::atof(argv[8]));
    Frame f = MakeFrame(argc > 10 ? std::atoi(argv[9]) : 960, argc > 10 ? std::atoi(argv[10]) : 540);
    Camera cam;
    cam.eye = eye;
    cam.fwd = Normalize(at - eye);
    cam.right = Normalize(Cross(cam.fwd, V(0, 0, 1)));
    cam.up = Cross(cam.right, cam.fwd);
    cam.focal = f.w * 0.5f / std::tan(Pi / 6); // 60 degrees across
    RenderWoodland(dir, f, cam, true);
    return woodtex::WriteWithConvert(argv[2], f.colour, false) ? 0 : 1;
}
