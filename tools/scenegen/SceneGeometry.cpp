// Geometry of the generated scenes: matrices, meshes and texture images.
#include "SceneGeometry.h"

#include <cmath>
#include <cstring>

namespace scenegen {

namespace {

// The builders copy this struct byte for byte into the mesh, so its eight floats (32 bytes, no
// padding) must keep the order that FVF 274 prescribes and the size in kStridePosNormalTex1. A new
// or reordered field would garble the ground and box meshes.
struct Vertex {
    float px, py, pz, nx, ny, nz, u, v;
};

void Put(std::string* bytes, const void* data, size_t size)
{
    bytes->append(static_cast<const char*>(data), size);
}

// Indices go out in the order given, without the corner swap of AddMeshBytes, so the calling
// builder decides the winding itself.
void WriteMesh(ScenePack::MeshFrame* frame, const std::string& material, const std::vector<Vertex>& vertices,
        const std::vector<uint16_t>& indices)
{
    // A time the caller has already set is kept, so several meshes can share one frame.
    if (!frame->has_time()) frame->set_time(0);
    ScenePack::Mesh* mesh = frame->add_mesh();
    mesh->set_materialname(material);
    mesh->set_vertexformat(kFvfPosNormalTex1);
    mesh->set_numvertices(int(vertices.size()));
    std::string v, i;
    for (const Vertex& vertex : vertices) Put(&v, &vertex, sizeof(vertex));
    for (uint16_t index : indices) Put(&i, &index, sizeof(index));
    mesh->set_vertices(v);
    mesh->set_numindices(int(indices.size()));
    mesh->set_indices(i);
}

// A zero vector comes back unchanged instead of being divided by its zero length, which would fill
// the matrix with NaN.
Vec3 Normalize(Vec3 a)
{
    const float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0.0f ? Vec3 {a.x / l, a.y / l, a.z / l} : a;
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return Vec3 {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

void AddMeshBytes(ScenePack::MeshFrame* frame, const std::string& material, int fvf, const void* vertices,
        size_t vertexCount, size_t stride, const std::vector<uint16_t>& indices)
{
    if (!frame->has_time()) frame->set_time(0);
    ScenePack::Mesh* mesh = frame->add_mesh();
    mesh->set_materialname(material);
    mesh->set_vertexformat(fvf);
    mesh->set_numvertices(int(vertexCount));
    // Copies vertexCount * stride bytes, so the buffer must hold at least that many; nothing here
    // compares the stride with the layout named by fvf.
    mesh->set_vertices(std::string(static_cast<const char*>(vertices), vertexCount * stride));
    // The engine's cameras see the world through a mirror (scene files come from a right-handed world), so a
    // face meant to be seen from the side its normal points to is written with its last two corners swapped.
    std::string i;
    // Indices 0 1 2, 2 1 3 are stored as 0 2 1, 2 3 1.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint16_t corners[3] = {indices[t], indices[t + 2], indices[t + 1]};
        Put(&i, corners, sizeof(corners));
    }
    // One or two indices left after the last whole triangle are copied as they are, so the byte
    // length still agrees with the index count: of 7 indices, number 6 is copied here.
    for (size_t t = indices.size() - indices.size() % 3; t < indices.size(); ++t) Put(&i, &indices[t], sizeof(uint16_t));
    mesh->set_numindices(int(indices.size()));
    mesh->set_indices(i);
}

Matrix Identity()
{
    return Matrix {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix Translation(float x, float y, float z)
{
    Matrix m = Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// With row vectors the first row is where the X axis lands, so a positive angle turns +X towards
// +Y. The translation in the last row applies after the turn.
Matrix RotationZ(float radians, float x, float y, float z)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return Matrix {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// An eye at (0, -10, 0) looking at the origin gives forward (0, 1, 0), z (0, -1, 0), y (0, 0, 1)
// and x (1, 0, 0). The target must differ from the eye and not lie straight above or below it, or
// an axis comes out zero and the matrix is singular.
Matrix LookFrom(Vec3 eye, Vec3 target)
{
    const Vec3 forward = Normalize(Vec3 {target.x - eye.x, target.y - eye.y, target.z - eye.z});
    const Vec3 z {-forward.x, -forward.y, -forward.z};
    Vec3 up {0, 0, 1};
    // Y: world up without its part along the view direction.
    const float along = up.x * forward.x + up.y * forward.y + up.z * forward.z;
    const Vec3 y = Normalize(Vec3 {up.x - along * forward.x, up.y - along * forward.y, up.z - along * forward.z});
    // Both inputs are unit length and perpendicular, so the product needs no normalizing.
    const Vec3 x = Cross(y, z);
    return Matrix {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, eye.x, eye.y, eye.z, 1};
}

// The field of view is the vertical one, and aspect is width over height: 90 degrees at aspect 2
// gives yScale 1 and xScale 0.5. The 1 in m[11] carries view depth into w, and after the divide zn
// maps to 0 and zf to 1, so the two must differ.
Matrix PerspectiveFov(float fov, float aspect, float zn, float zf)
{
    const float yScale = 1.0f / std::tan(fov / 2.0f);
    const float xScale = yScale / aspect;
    Matrix m(16, 0.0f);
    m[0] = xScale;
    m[5] = yScale;
    m[10] = zf / (zf - zn);
    m[11] = 1.0f;
    m[14] = -zn * zf / (zf - zn);
    return m;
}

void SetMatrix(ScenePack::Matrix* record, const Matrix& m)
{
    // Values are appended below, so without the clear a record set twice would hold 32 values.
    record->clear_values();
    for (float value : m) record->add_values(value);
}

void AddFrame(ScenePack::ObjectProperties* object, int timeMs, const Matrix& m)
{
    ScenePack::MatrixFrame* frame = object->add_matrixframe();
    frame->set_time(timeMs);
    SetMatrix(frame->mutable_matrix(), m);
}

// Indices are 16-bit and the grid has (cells + 1) squared vertices. CheckMesh accepts at most
// 65535, which allows 254 cells a side (65025 vertices); cells must be at least 1. Texture
// coordinates count cells, so a wrapping texture repeats once in each.
void AddGroundMesh(ScenePack::MeshFrame* frame, const std::string& material, float size, int cells)
{
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    const float step = size / float(cells);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            vertices.push_back(Vertex {-size / 2 + step * float(i), -size / 2 + step * float(j), 0.0f, 0.0f, 0.0f, 1.0f,
                    float(i), float(j)});
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Corners a and b lie on row j, c and d above them on the next row. With 2 cells, i =
            // 1 and j = 0 give a 1, b 2, c 4, d 5, hence triangles 1 4 2 and 2 4 5, clockwise seen
            // from +Z.
            const uint16_t a = uint16_t(j * (cells + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + cells + 1),
                           d = uint16_t(c + 1);
            for (uint16_t index : {a, c, b, b, c, d}) indices.push_back(index);
        }
    }
    WriteMesh(frame, material, vertices, indices);
}

void AddBoxMesh(ScenePack::MeshFrame* frame, const std::string& material, float sx, float sy, float sz)
{
    struct Face {
        Vec3 normal, u, v;
    };
    const Face faces[6] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
            {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
            {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const Vec3 half {sx / 2, sy / 2, sz / 2};
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    // Each face gets four vertices of its own, 24 in all, because corners shared between faces
    // would need different normals and texture coordinates.
    for (const Face& f : faces) {
        const uint16_t base = uint16_t(vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            // Bit 0 of the corner number picks the side along u, bit 1 the side along v; both
            // triangles below share the diagonal from corner 1 to corner 2.
            const float a = (corner & 1) ? 1.0f : -1.0f, b = (corner & 2) ? 1.0f : -1.0f;
            const Vec3 p {f.normal.x + a * f.u.x + b * f.v.x, f.normal.y + a * f.u.y + b * f.v.y,
                    f.normal.z + a * f.u.z + b * f.v.z};
            // Adding half.z lifts the box onto the plane: with sz = 3, z runs from 0 to 3.
            vertices.push_back(Vertex {p.x * half.x, p.y * half.y, p.z * half.z + half.z, f.normal.x, f.normal.y,
                    f.normal.z, (a + 1) / 2, (b + 1) / 2});
        }
        for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(uint16_t(base + k));
    }
    WriteMesh(frame, material, vertices, indices);
}

std::string CheckerBmp(int size, int check, uint32_t a, uint32_t b)
{
    // BMP rows are padded to a multiple of 4 bytes and no padding is written here, so size must be
    // a multiple of 4: 64 pixels make 192 bytes. The check width must not be zero.
    const uint32_t rowBytes = uint32_t(size) * 3;
    const uint32_t imageBytes = rowBytes * uint32_t(size);
    std::string bmp;
    auto u16 = [&bmp](uint16_t v) { Put(&bmp, &v, 2); };
    auto u32 = [&bmp](uint32_t v) { Put(&bmp, &v, 4); };
    bmp += "BM";
    // Pixels start at byte 54, after a 14-byte file header and a 40-byte info header. The fields
    // must stay in this order and width.
    u32(54 + imageBytes);
    u32(0);
    u32(54);
    u32(40);
    u32(uint32_t(size));
    u32(uint32_t(size));
    u16(1);
    u16(24);
    u32(0);
    u32(imageBytes);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // With checks of 8 pixels, x = 10 and y = 3 give 1 + 0, an odd sum, so colour b. The
            // positive height in the header makes the first row written the bottom one.
            const uint32_t c = ((x / check + y / check) & 1) ? b : a;
            const unsigned char bgr[3] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)};
            Put(&bmp, bgr, 3);
        }
    }
    return bmp;
}

} // namespace scenegen
