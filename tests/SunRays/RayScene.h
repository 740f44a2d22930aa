// A small generated scene for the sun-ray tests: a white ray material drawn by the light-shaft effect, the static
// rays "Ray01"/"Ray02", four fading rays "bb_Ray01".."bb_Ray04", the fan "Dummy_Sunray01" with three pieces, two
// coloured quads for the fog test, the fountain's water disc and a camera, written as a scene file to a scratch
// folder and loaded through the main storage onto a real device. Time runs on the testing clock.
#pragma once

#include "RealDevice.h"
#include "ScratchFolder.h"

#include "Scene.pb/Scene.pb.h"
#include "Scene/Scene.h"
#include "Utils/Storage/DiskStorage.h"

#include <d3dx9math.h>

#include <memory>
#include <string>

namespace RayTest {

// Quads are 4 x 4 units, on the local XY plane facing +Z, centred on the object's origin.
struct Placement {
    const char* name;
    const char* material;
    D3DXMATRIX world;
    const char* parent;
};

ScenePack::Scene RayScene();

class RaySceneTest : public TestSupport::RealDeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes and loads the scene; the camera "MainCamera" at the eye, looking at the target.
    void Load(const ScenePack::Scene& file);
    void PlaceCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target);
    // The testing clock's time, in seconds.
    void Clock(float seconds);

    std::unique_ptr<Scene> scene;
    TestSupport::ScratchFolder folder {"velmora-sunrays"};
    Storage::CDiskStorage storage;
};

} // namespace RayTest
