// Geometry of the generated scenes: matrices, placeholder meshes in the
// position-normal-texture layout (FVF 274) and small texture images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Scene.pb.h"

namespace scenegen {

// FVF 274: position, normal, one 2-float texture set.
const int kFvfPosNormalTex1 = 274;
const int kStridePosNormalTex1 = 32;

struct Vec3 {
    float x, y, z;
};

// A 4x4 row-vector matrix, row by row (translation in 12, 13, 14).
typedef std::vector<float> Matrix;

Matrix Identity();
Matrix Translation(float x, float y, float z);
Matrix RotationZ(float radians, float x, float y, float z);
// A camera's world matrix at the eye, its negative Z axis toward the target
// and its Y axis as close to world +Z as the view allows.
Matrix LookFrom(Vec3 eye, Vec3 target);
// The left-handed perspective projection of a field of view (radians).
Matrix PerspectiveFov(float fov, float aspect, float zn, float zf);

void SetMatrix(ScenePack::Matrix* record, const Matrix& m);
void AddFrame(ScenePack::ObjectProperties* object, int timeMs, const Matrix& m);

// A flat square grid on the XY plane centred on the origin, facing +Z.
void AddGroundMesh(ScenePack::MeshFrame* frame, const std::string& material, float size, int cells);
// An axis-aligned box standing on the XY plane.
void AddBoxMesh(ScenePack::MeshFrame* frame, const std::string& material, float sx, float sy, float sz);

// A 24-bit BMP of two-colour checks (colours as 0xRRGGBB).
std::string CheckerBmp(int size, int check, uint32_t a, uint32_t b);

} // namespace scenegen
