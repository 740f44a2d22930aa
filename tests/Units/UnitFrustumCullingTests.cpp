// The units' frustum culling with a camera activated on a real device: a unit
// whose culling box leaves the camera's view is hidden with its body, even
// where part of the body would still show, and comes back when it is in view
// again or culling is switched off.
#include "MeshRecords.h"
#include "UnitsSceneFixture.h"

#include "Graphics/Effect/EffectManager.h"
#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/Mesh.h"

#include <RealDevice.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace MeshRecords;

namespace {

class UnitFrustumCullingTest : public TestSupport::UnitsSceneTest {
protected:
    void SetUp() override
    {
        UnitsSceneTest::SetUp();
        if (HasFatalFailure()) return;
        const ::testing::AssertionResult made = device.Create(256, 256);
        if (!made) SKIP_OR_FAIL_WITHOUT_DEVICE() << made.message();
        camera = new Camera(std::string("UnitsCamera"));
        camera->SetFOV(D3DX_PI / 2.0f);
        camera->SetAspectRatio(1.0f);
        camera->SetNearPlane(1.0f);
        camera->SetFarPlane(1000.0f);
    }

    void TearDown() override
    {
        delete camera;
        camera = nullptr;
        if (device.Device()) {
            device.Device()->SetStreamSource(0, nullptr, 0, 0);
            device.Device()->SetIndices(nullptr);
        }
        UnitsSceneTest::TearDown();
        EffectManager::DestroyInstance();
        device.Release();
    }

    // A dummy with a 20 x 20 body drawn in the fixed pipeline's plain white;
    // the unit stands at x on the middle row of the surface, facing along x.
    CUnit* AddUnit(const std::string& name, float x)
    {
        auto* dummy = new Object(name + "Dummy");
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        auto* body = new GeomObject(ObjectRecord(name, identity, {{Quad(-10.0f, -10.0f, 10.0f, 10.0f, 0.5f)}}), &scene);
        body->GetMesh(0)->SetUseMaterial(false);
        dummy->AddChild(body);
        scene.AddObject(dummy);
        scene.AddObject(body);
        CUnit* unit = manager->AddUnit(name + "Dummy", name, name);
        if (unit == nullptr) return nullptr;
        // A new unit faces a random way; the strips below hold for the square
        // body only while it stays square to the axes.
        unit->SetDirectionValue(D3DXVECTOR3(1.0f, 0.0f, 0.0f));
        unit->ForceSetPosition(D3DXVECTOR3(x, 20.0f, 0.0f));
        return unit;
    }

    // The camera 30 units above (cameraX, 20) looking straight down, then
    // one frame: the tree, the camera on the device, the units, the bodies.
    void DrawFrame(float cameraX)
    {
        D3DXMATRIX world;
        D3DXMatrixTranslation(&world, cameraX, 20.0f, 30.0f);
        camera->SetWorldMatrix(world);
        NextFrame();
        scene.GetRoot()->UpdateHierarchy();
        camera->Activate(0);
        manager->Update(L);
        CResourceManager* cache = CResourceManager::Instance();
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        cache->PushStates();
        cache->SetRenderState(D3DRS_LIGHTING, FALSE);
        cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        for (int i = 0; i < manager->GetUnitCount(); ++i)
            manager->GetUnitAt(i)->GetGeometry()->RenderMesh(device.Device(), 0);
        cache->PopStates();
        device.EndFrame();
    }

    // The screen rectangle of the world strip [x0, x1] x [15, 25] at the bodies' height.
    RECT Strip(float x0, float x1) const
    {
        D3DXMATRIX viewProjection;
        D3DXMatrixMultiply(&viewProjection, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (int i = 0; i < 4; ++i) {
            const D3DXVECTOR3 corner(i & 1 ? x1 : x0, i & 2 ? 25.0f : 15.0f, 0.5f);
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &corner, &viewProjection);
            const float sx = (p.x + 1.0f) * 128.0f, sy = (1.0f - p.y) * 128.0f;
            left = std::min(left, sx);
            right = std::max(right, sx);
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
        }
        return RECT {LONG(left) + 1, LONG(top) + 1, LONG(right) - 1, LONG(bottom) - 1};
    }

    TestSupport::RealDevice device;
    Camera* camera = nullptr;
};

const TestSupport::Rgb kWhite {255, 255, 255};
const TestSupport::Rgb kBlack {0, 0, 0};

} // namespace

TEST_F(UnitFrustumCullingTest, AUnitWhoseBoxLeavesTheViewIsHiddenWithItsBody)
{
    CUnit* doe = AddUnit("Doe", 10.0f);
    CUnit* stag = AddUnit("Stag", 36.0f);
    ASSERT_NE(doe, nullptr);
    ASSERT_NE(stag, nullptr);
    // Culling boxes a fifth of the bodies: the stag's body reaches into the
    // view from x = 26 while its box (x 34 to 38) stays outside it.
    manager->SetBoundingBoxScale(0.2f);
    manager->SetUsageFrustumCulling(true);

    const struct {
        float cameraX;
        bool culling;
        bool doeShown, stagShown;
        float doeX0, doeX1, stagX0, stagX1; // strips of each body inside the view
    } cases[] = {
            {0.0f, true, true, false, 2.0f, 18.0f, 27.0f, 29.0f},
            {50.0f, true, false, true, 0.0f, 0.0f, 28.0f, 44.0f},
            {0.0f, false, true, true, 2.0f, 18.0f, 27.0f, 29.0f},
    };
    for (const auto& c : cases) {
        manager->SetUsageFrustumCulling(c.culling);
        DrawFrame(c.cameraX);
        SCOPED_TRACE(testing::Message() << "camera at x " << c.cameraX << (c.culling ? ", culling" : ", no culling"));
        EXPECT_EQ(c.doeShown, doe->GetGeometry()->IsVisible());
        EXPECT_EQ(c.stagShown, stag->GetGeometry()->IsVisible());
        if (c.culling) {
            EXPECT_EQ(c.doeShown, doe->IsInFrustum());
            EXPECT_EQ(c.stagShown, stag->IsInFrustum());
        }
        if (c.doeX1 > c.doeX0) {
            EXPECT_TRUE(device.RegionNear(Strip(c.doeX0, c.doeX1), c.doeShown ? kWhite : kBlack));
        }
        EXPECT_TRUE(device.RegionNear(Strip(c.stagX0, c.stagX1), c.stagShown ? kWhite : kBlack));
    }
}
