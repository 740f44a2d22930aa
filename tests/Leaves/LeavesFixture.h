// A small scene for the leaves on a real device: foliage cards in the leaf vertex layout (two texture sets), a plain
// object, a light, and the main camera looking straight down; written as a scene file into a scratch folder that the
// main storage searches, beside a mount of the shipped leaf programs.
#pragma once

#include <RealDevice.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scene.pb/Scene.pb.h"
#include "Utils/Storage/DiskStorage.h"

class LeafController;
class Scene;

namespace LeavesTest {

// The leaf vertex layout: position, normal, two texture sets; 40 bytes.
struct LeafVertex {
    float x, y, z, nx, ny, nz, u0, v0, u1, v1;
};

// The folder of the shipped leaf programs in the source tree.
std::string ShippedShaderFolder();

void AddMaterial(ScenePack::Scene* file, const std::string& name);
// A flat card facing +Z at height z from (x0, y0) to (x1, y1), every vertex with first-set v = v.
void AddCard(ScenePack::Scene* file, const std::string& name, float x0, float y0, float x1, float y1, float z, float v);
void AddLight(ScenePack::Scene* file, const std::string& name);
// The main camera at height, looking straight down on the origin.
void AddCamera(ScenePack::Scene* file, float height);
// Two birch crowns, a pine crown, a rock, and a light whose name looks like a crown.
ScenePack::Scene Grove();

class LeavesFixture : public TestSupport::RealDeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes and loads the scene file; the scene's tree is updated once.
    void Load(const ScenePack::Scene& file);
    // Mounts a folder the leaf programs are read from (before the scratch folder).
    void MountShaders(const std::string& folder);
    // Draws the scene, then the controller's leaves with their fog, and reads the frame back.
    void DrawFrame(LeafController* controller, int fogMode = 3);

    TestSupport::ScratchFolder m_Folder {"Leaves"};
    Storage::CDiskStorage m_Storage;
    Storage::CDiskStorage m_Shaders;
    bool m_bShadersMounted = false;
    std::unique_ptr<Scene> m_Scene;
};

} // namespace LeavesTest
