// A units scene for script tests: a scene (no device) holding, per creature, a
// plain dummy object with a geometry body under it, a flat generated surface of
// 10 × 10 cells over [0, 60] × [0, 40], and the manager of the script fixture
// wired to both.
#pragma once

#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/Scene.h"
#include "Scene/Surface.h"
#include "Scene/SurfaceSource.h"

#include "UnitsScriptFixture.h"

#include <string>
#include <vector>

namespace TestSupport {

class UnitsSceneTest : public UnitsScriptTest {
protected:
    void SetUp() override
    {
        UnitsScriptTest::SetUp();
        std::vector<D3DXVECTOR3> triangles;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 6; ++c) {
                auto at = [](int cc, int rr) { return D3DXVECTOR3(10.0f * cc, 10.0f * rr, 0.0f); };
                triangles.insert(triangles.end(), {at(c, r), at(c + 1, r), at(c + 1, r + 1)});
                triangles.insert(triangles.end(), {at(c, r), at(c + 1, r + 1), at(c, r + 1)});
            }
        }
        ground.AddMesh(triangles);
        ASSERT_TRUE(surface.Generate(&ground, 6, 4));
        manager->SetScene(&scene);
        manager->SetSurface(&surface);
    }
    // "<name>Dummy" (plain) with the body "<name>" under it, added to the scene.
    Object* AddCreature(const std::string& name)
    {
        auto* dummy = new Object(name + "Dummy");
        auto* body = new GeomObject(name);
        dummy->AddChild(body);
        scene.AddObject(dummy);
        scene.AddObject(body);
        return dummy;
    }
    // One frame as the player runs it: the clock, the object tree, the units.
    void Frame()
    {
        NextFrame();
        scene.GetRoot()->UpdateHierarchy();
        manager->Update(L);
    }

    // The scene outlives the state: units placed its objects until the state closed.
    Scene scene {nullptr};
    TriangleSurfaceSource ground;
    Surface surface;
};

} // namespace TestSupport
