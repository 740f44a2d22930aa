// The caps the scene reader puts on what a scene file (and the surface and tangent files beside it) may make it build.
// Each lies far above what our scenes use, so a damaged or hostile file is refused, or cut, with a log line instead of
// taking the memory, the stack or the time of the run.
#pragma once

#include <cstddef>
#include <cstdint>

// Scene files may be this large; the protocol buffer default is far smaller.
constexpr int kMaxSceneFileBytes = 671088640;
// The key tracks of one file together may take this many step-table entries (64 MB): a frame costs a few bytes of
// file but may ask for millions of entries.
constexpr size_t kMaxKeyStepsPerFile = size_t(16) << 20;
// One key track on its grid this long would be a hostile file, not an animation.
constexpr double kMaxTrackStepEntries = 1 << 22;
// Object and material names longer than this are damage: the record is dropped.
constexpr size_t kMaxSceneNameLength = 256;
// The lights one file may bring: the rest are dropped with one log line.
constexpr int kMaxLightsPerFile = 64;
// Names one light's exclusion list may hold, as many as a scene file's objects; the rest are dropped with a log line.
constexpr int kMaxExcludedNames = 20000;
// No object sits more than this many levels under its tree's top: the loop checks, the per-frame walk, clones and the
// other recursive walks then step at most this deep (a file of 100,000 chained objects overflowed the stack). Our
// scenes use two levels.
constexpr int kMaxObjectDepth = 256;
// Meshes one mesh frame may hold (the woodland's objects hold one): a frame of minimal records costs a few bytes of
// file a mesh, and each mesh about a kilobyte.
constexpr int kMaxMeshesPerFrame = 256;
// 16-bit indices address no more vertices than this: a mesh record with more is refused, a tangent mend that would
// grow past it is not done.
constexpr int32_t kMaxMeshVertices = 65535;
constexpr uint32_t kMaxMendedVertices = 65535;
// A vertex names its bones by one byte; a mesh record's bones past this are dropped.
constexpr int kMaxBones = 256;
// Material metadata is a few flat keys; deeper nesting is refused before the parser sees it, since its cost grows
// with the depth the file chooses.
constexpr int kMaxMetadataNesting = 64;
// Surface grids are refused beyond these many nodes per axis and in all.
constexpr int kMaxSurfaceNodesPerAxis = 4096;
constexpr int64_t kMaxSurfaceSlots = 1 << 20;
