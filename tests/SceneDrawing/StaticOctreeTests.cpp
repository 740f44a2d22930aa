// The scene's static octree over a generated scene: building it freezes the
// still objects, the per-frame pass marks those out of view culled, and
// whatever makes an object move again takes it out of the tree for good.
#include "SceneDrawingFixture.h"

#include <LogCapture.h>

#include <functional>

#include "Scene/OctreeManager.h"

using namespace SceneDrawing;

namespace {

// Searches depth first: the node's own records are checked before its children, and the first
// match ends the search. Records point at the OctreeCullable part of an object, so the object is
// cast to that base before the addresses are compared. The object is not dereferenced, but it has
// to be a live one for the cast to mean anything.
bool TreeHolds(const COctreeNode& node, const GeomObject* object)
{
    for (const StaticObjectRecord* record : node.GetObjects())
        if (record->pObject == static_cast<const OctreeCullable*>(object)) return true;
    for (size_t i = 0; i < node.GetChildCount(); ++i)
        if (TreeHolds(*node.GetChild(i), object)) return true;
    return false;
}

class StaticOctreeTest : public SceneDrawingTest {
protected:
    // The woodland with an object distant outside the view and a pebble that
    // lies on the stone as its child; the octree is built two levels deep.
    void LoadAndBuild(const std::vector<std::string>& excluded = {})
    {
        ScenePack::Scene file = Woodland();
        AddMaterial(&file, "FarMaterial", 1.0f, 1.0f, 1.0f);
        AddRectangle(&file, "FarAway", "FarMaterial", 500.0f, 500.0f, 600.0f, 600.0f, 0.0f);
        AddRectangle(&file, "Pebble", "StoneMaterial", -20.0f, -2.0f, -16.0f, 2.0f, 3.0f);
        Load(file);
        // The parent link has to stand before the build and the later acts: it is what makes
        // invalidating Stone take Pebble along.
        m_Scene->GetGeomObject("Stone")->AddChild(m_Scene->GetGeomObject("Pebble"));
        // Exclusions are looked up by name in the loaded scene, so they come after Load, and
        // before the build that has to leave them out. A name that matches nothing is logged and
        // changes nothing else.
        for (const std::string& name : excluded) m_Scene->AddExcludedStaticObject(name);
        m_Scene->BuildStaticOctree(COctreeNode::KindOctree, 2);
    }

    GeomObject* Get(const std::string& name) const { return m_Scene->GetGeomObject(name); }
    COctreeManager& Octree() const { return *m_Scene->GetStaticOctree(); }

    // The names of the objects in the built scene. Their number, five, is the count the second
    // test expects after a build without exclusions.
    static const std::vector<std::string>& AllNames()
    {
        static const std::vector<std::string> names {"Ground", "Stone", "Leaf", "FarAway", "Pebble"};
        return names;
    }
};

} // namespace

TEST_F(StaticOctreeTest, BuildingFreezesTheStillObjectsAndThePassCullsThoseOutOfView)
{
    TestSupport::LogCapture log;
    LoadAndBuild({"Leaf", "Nobody"});
    EXPECT_TRUE(log.Contains("Error at function COctreeManager::AddExcludedStaticObject no object with name Nobody"));
    // Five objects less the excluded Leaf; Nobody matches no object and so does not lower the
    // count further.
    EXPECT_EQ(4u, Octree().GetStaticObjectCount());
    EXPECT_FALSE(Get("Leaf")->IsStatic()) << "excluded";
    EXPECT_FALSE(TreeHolds(Octree().GetRoot(), Get("Leaf")));
    for (const char* name : {"Ground", "Stone", "FarAway", "Pebble"}) {
        EXPECT_TRUE(Get(name)->IsStatic()) << name;
        EXPECT_TRUE(TreeHolds(Octree().GetRoot(), Get(name))) << name;
    }

    // The culled marks are set by the per-frame pass, not by the build, so a frame has to be drawn
    // before they are read.
    DrawFrame();
    EXPECT_TRUE(Get("FarAway")->IsOctreeCulled());
    EXPECT_EQ(1, m_Scene->CountCulledStaticObjects());
    EXPECT_TRUE(device.RegionNear(ScreenRect("Stone"), kStone)) << "objects in view still draw";

    // No frame is drawn after this call: switching the octree off must itself clear the marks, or
    // FarAway would stay hidden.
    m_Scene->SetStaticOctreeEnabled(false);
    EXPECT_FALSE(Get("FarAway")->IsOctreeCulled());
    EXPECT_EQ(0, m_Scene->CountCulledStaticObjects());
}

TEST_F(StaticOctreeTest, WhateverMovesOrRemovesAnObjectTakesItOutOfTheOctree)
{
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 0.0f, 0.0f, 1.0f);
    // Objects detached from the scene by a case. They are kept alive here because the checks after
    // the act still read them, and are deleted at the end of that case.
    std::vector<GeomObject*> removed;
    const struct {
        const char* how;
        std::function<void(Scene*)> act;
        std::vector<std::string> leaving;
        bool movesAgain; // its static flag is cleared too
    } cases[] = {
            {"invalidated", [](Scene* s) { s->GetGeomObject("FarAway")->Invalidate(); }, {"FarAway"}, true},
            {"moved", [&](Scene* s) { s->GetGeomObject("FarAway")->SetWorldMatrix(moved); }, {"FarAway"}, true},
            {"parent invalidated", [](Scene* s) { s->GetGeomObject("Stone")->Invalidate(); }, {"Stone", "Pebble"},
                    true},
            {"removed from the scene",
                    [&](Scene* s) {
                        // The pointer is fetched first, since the object may not be found by name
                        // once it is removed. It leaves the scene's list and then its parent, so
                        // no link to it remains when the test deletes it.
                        GeomObject* distant = s->GetGeomObject("FarAway");
                        s->RemoveObject(distant);
                        distant->GetParent()->RemoveChild(distant);
                        removed.push_back(distant);
                    },
                    {"FarAway"}, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a newly loaded scene, so what one act takes out of the tree does
        // not carry over to the next.
        LoadAndBuild();
        ASSERT_EQ(5u, Octree().GetStaticObjectCount());
        DrawFrame();
        // Resolved to pointers before the act, because a removed object can no longer be looked up
        // by name afterwards.
        std::vector<GeomObject*> leaving;
        for (const std::string& name : c.leaving) leaving.push_back(Get(name));
        c.act(m_Scene.get());
        DrawFrame();
        // One object leaving gives 5 - 1 = 4; invalidating Stone takes Pebble with it and gives 5
        // - 2 = 3.
        EXPECT_EQ(5u - c.leaving.size(), Octree().GetStaticObjectCount()) << c.how;
        for (GeomObject* object : leaving) {
            // For the plain removal the static flag is left unchecked, as the object is not
            // expected to move again.
            if (c.movesAgain) {
                EXPECT_FALSE(object->IsStatic()) << c.how << ": " << object->GetName();
            }
            EXPECT_FALSE(object->IsOctreeCulled()) << c.how << ": " << object->GetName();
            EXPECT_FALSE(TreeHolds(Octree().GetRoot(), object)) << c.how << ": " << object->GetName();
        }
        // The other half of the rule: objects the act did not touch must stay static and in the
        // tree. A removed object gives null here and is skipped.
        for (const std::string& name : AllNames()) {
            GeomObject* object = Get(name);
            if (!object || std::find(leaving.begin(), leaving.end(), object) != leaving.end()) continue;
            EXPECT_TRUE(object->IsStatic()) << c.how << ": " << name;
            EXPECT_TRUE(TreeHolds(Octree().GetRoot(), object)) << c.how << ": " << name;
        }
        // Out of view it is still not drawn: its mesh's own test culls it now.
        if (leaving.front()->GetName() == "FarAway" && Get("FarAway")) {
            EXPECT_FALSE(leaving.front()->GetMesh(0)->IsInFrustum(false)) << c.how;
        }
        EXPECT_TRUE(device.RegionNear(ScreenRect("Leaf"), kLeaf)) << c.how;
        for (GeomObject* object : removed) delete object;
        removed.clear();
    }
}
