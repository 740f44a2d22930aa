// The shared set-up of the scene drawing tests: a small generated scene
// (ground, a stone, a leaf, the main camera looking straight down) written as
// a scene file into a scratch folder, loaded through the main storage and
// drawn on a real device through the scene's render queue.
#pragma once

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Light.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"

#include <RealDevice.h>
#include <SceneFile.h>
#include <ScratchFolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Graphics/Effect/EffectManager.h"
#include "Scene/Material/Material.h"
#include "Graphics/ResourceManager.h"
#include "Scene.pb/Scene.pb.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"

namespace SceneDrawing {

using TestSupport::Rgb;

// A material without maps: the plain effect draws its lit colour, which
// without lights is its emissive colour.
inline void AddMaterial(ScenePack::Scene* file, const std::string& name, float r, float g, float b)
{
    SceneFile::AddMaterial(file, name, {1.0f, 1.0f, 1.0f}, {r, g, b});
}

// A flat rectangle facing +Z at height z, split into cells x cells quads;
// its vertices carry the given normal.
inline void AddRectangle(ScenePack::Scene* file, const std::string& name, const std::string& material, float x0,
        float y0, float x1, float y1, float z, int cells = 1, const D3DXVECTOR3& normal = D3DXVECTOR3(0.0f, 0.0f, 1.0f))
{
    std::vector<MeshRecords::PlainVertex> vertices;
    std::vector<uint16_t> indices;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            vertices.push_back({x0 + (x1 - x0) * float(i) / float(cells), y0 + (y1 - y0) * float(j) / float(cells), z,
                    normal.x, normal.y, normal.z, 0.0f, 0.0f});
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const uint16_t a = uint16_t(j * (cells + 1) + i), b = uint16_t(a + 1), c = uint16_t(a + cells + 1),
                           d = uint16_t(c + 1);
            for (uint16_t index : {a, c, b, b, c, d}) indices.push_back(index);
        }
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    SceneFile::AddObject(
            file, name, identity, {MeshRecords::MeshOf(material, MeshRecords::PlainFVF, vertices, indices)});
}

inline void AddLight(ScenePack::Scene* file, const std::string& name, ScenePack::Light::Type type,
        const D3DXMATRIX& world, float range)
{
    SceneFile::AddLight(file, name, type, world, {0.5f, 0.5f, 0.5f}, range);
}

// The ground (green), a stone (red) left of the middle, a leaf (blue) right
// of it, and the main camera 50 units above, looking straight down.
inline ScenePack::Scene Woodland()
{
    ScenePack::Scene file;
    AddMaterial(&file, "GroundMaterial", 0.0f, 0.6f, 0.0f);
    AddMaterial(&file, "StoneMaterial", 0.8f, 0.2f, 0.2f);
    AddMaterial(&file, "LeafMaterial", 0.2f, 0.2f, 0.8f);
    AddRectangle(&file, "Ground", "GroundMaterial", -100.0f, -100.0f, 100.0f, 100.0f, 0.0f, 8);
    AddRectangle(&file, "Stone", "StoneMaterial", -30.0f, -10.0f, -8.0f, 12.0f, 1.0f);
    AddRectangle(&file, "Leaf", "LeafMaterial", 8.0f, -20.0f, 25.0f, 5.0f, 2.0f);
    SceneFile::AddCamera(&file, "MainCamera", SceneRecords::Translation(0.0f, 0.0f, 50.0f), 1.0f, 1000.0f);
    return file;
}

class SceneDrawingTest : public TestSupport::RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        if (IsSkipped()) return;
        m_Storage.SetRoot(m_Folder.Path().c_str());
        Storage::GetMainStorage()->AddStorage(&m_Storage, false);
    }

    void TearDown() override
    {
        m_Scene.reset();
        EffectManager::DestroyInstance();
        if (m_pDevice) {
            CResourceManager* cache = CResourceManager::Instance();
            for (DWORD slot = 0; slot < CResourceManager::LightCount; ++slot) cache->LightEnable(slot, FALSE);
            m_pDevice->SetStreamSource(0, nullptr, 0, 0);
            m_pDevice->SetIndices(nullptr);
            Storage::GetMainStorage()->RemoveStorage(&m_Storage);
        }
        RealDeviceTest::TearDown();
    }

    void Load(const ScenePack::Scene& file)
    {
        std::string bytes;
        ASSERT_TRUE(file.SerializeToString(&bytes));
        ASSERT_TRUE(m_Folder.Write("drawing.SSS", bytes));
        m_Scene.reset(new Scene(m_pDevice));
        m_Scene->LoadScene("drawing.SSS", nullptr);
        ASSERT_NE(nullptr, m_Scene->GetActiveCamera());
    }

    void DrawFrame()
    {
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        m_Scene->Update();
        device.EndFrame();
    }

    // The screen rectangle of an object's world box as the active camera sees
    // it, shrunk by a margin so edges don't count.
    RECT ScreenRect(const std::string& name, int margin = 4) const
    {
        GeomObject* object = m_Scene->GetGeomObject(name);
        D3DXVECTOR3 lo, hi;
        object->GetWorldBoundsMin(&lo, false);
        object->GetWorldBoundsMax(&hi, false);
        return WorldRect(lo, hi, margin);
    }

    // The same for the top face of a world box.
    RECT WorldRect(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, int margin = 4) const
    {
        const Camera* camera = m_Scene->GetActiveCamera();
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (int i = 0; i < 4; ++i) {
            const D3DXVECTOR3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, hi.z);
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &corner, &viewProjection);
            const float x = (p.x + 1.0f) * 0.5f * float(kWidth), y = (1.0f - p.y) * 0.5f * float(kHeight);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        return RECT {LONG(left) + margin, LONG(top) + margin, LONG(right) - margin, LONG(bottom) - margin};
    }

    TestSupport::ScratchFolder m_Folder {"SceneDrawing"};
    Storage::CDiskStorage m_Storage;
    std::unique_ptr<Scene> m_Scene;
};

inline const Rgb kGround {0, 153, 0};
inline const Rgb kStone {204, 51, 51};
inline const Rgb kLeaf {51, 51, 204};

} // namespace SceneDrawing
