// The object-information view: geometry objects register themselves, picks
// cycle from near to far under one pixel, the selection shows its debug
// drawing and never outlives its object, and the text printed about it.
#include "Scene/ObjectInformation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MeshRecords.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/Scene.h"

using namespace MeshRecords;

namespace {

// A geometry object that answers every pick at a fixed distance (none: no hit).
class PickableObject : public GeomObject {
public:
    PickableObject(const std::string& name, float distance) : GeomObject(name), m_fDistance(distance) { }
    // Zero is the only miss. A negative distance is still reported as a hit, which leaves it to
    // the view to pass over objects behind the eye. The caller may pass null when it needs no
    // distance.
    bool HitTest(unsigned, unsigned, float* distance) override
    {
        if (m_fDistance == 0.0f) return false;
        if (distance) *distance = m_fDistance;
        return true;
    }
    void SetDistance(float distance) { m_fDistance = distance; }

private:
    float m_fDistance;
};

// The view must be in place before a test builds its objects, because they register with the
// current instance from their constructors. Objects local to a test body are destroyed before
// TearDown, so they can still unregister from the same view.
class ObjectInformationViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh view for every test: no registered objects, nothing selected.
        ObjectInformationView::SetInstance(new ObjectInformationView());
        view = ObjectInformationView::GetInstance();
    }
    void TearDown() override { ObjectInformationView::SetInstance(nullptr); }

    // The name of the selection, or "none".
    std::string Selected() const { return view->GetSelected() ? view->GetSelected()->GetName() : "none"; }

    ObjectInformationView* view = nullptr;
};

} // namespace

TEST_F(ObjectInformationViewTest, GeometryObjectsRegisterFromConstructionToDestruction)
{
    std::unique_ptr<GeomObject> a(new GeomObject("A"));
    std::unique_ptr<GeomObject> b(new GeomObject("B"));
    ASSERT_EQ(2u, view->GetRegistered().size());
    // The registry holds base pointers, so the object is cast to that base before the addresses
    // are compared. Entries stand in order of construction, and B moves to the front once A is
    // gone.
    EXPECT_EQ(static_cast<CObjectInformation*>(a.get()), view->GetRegistered()[0]);
    a.reset();
    ASSERT_EQ(1u, view->GetRegistered().size());
    EXPECT_EQ(static_cast<CObjectInformation*>(b.get()), view->GetRegistered()[0]);
    EXPECT_TRUE(b->IsInformationEnabled());
}

TEST_F(ObjectInformationViewTest, RepeatedPicksAtOnePixelCycleFromNearToFar)
{
    // The objects are built out of distance order, so a cycle that followed registration order
    // would fail. Missed and Behind are registered too but must not turn up among the picks.
    PickableObject at5("At5", 5.0f), at2("At2", 2.0f), at9("At9", 9.0f), missed("Missed", 0.0f);
    PickableObject behind("Behind", -1.0f);
    std::vector<std::string> picks;
    // Three objects can be picked, so the fourth round shows the cycle wrapping to the nearest.
    for (int i = 0; i < 4; ++i) {
        view->HandleMessage(ObjectInformationView::Pick, 10, 20);
        picks.push_back(Selected());
    }
    EXPECT_EQ((std::vector<std::string> {"At2", "At5", "At9", "At2"}), picks);
    EXPECT_EQ(GeomObject::DebugAll, at2.GetDebugFlags()) << "the selection shows all its debug drawing";
    EXPECT_EQ(0u, at9.GetDebugFlags()) << "the previous selection's is cleared";

    view->HandleMessage(ObjectInformationView::Pick, 10, 20);
    EXPECT_EQ("At5", Selected());
    // Had the cycle gone on from At5, this pick would give At9; moving x by one pixel is enough to
    // restart it.
    view->HandleMessage(ObjectInformationView::Pick, 11, 20);
    EXPECT_EQ("At2", Selected()) << "another pixel starts again at the nearest";

    // The next pick uses a new pixel, so it would give At2 again if the disabled object still
    // counted.
    at2.SetInformationEnabled(false);
    view->HandleMessage(ObjectInformationView::Pick, 12, 20);
    EXPECT_EQ("At5", Selected()) << "a disabled object takes no part";
}

// With a single hit the cycle can only come back to the object already selected, and that drops
// the selection instead of renewing it. A third pick at the same pixel therefore selects it once
// more.
TEST_F(ObjectInformationViewTest, PickingTheSelectionAgainLetsItGo)
{
    PickableObject only("Only", 3.0f);
    view->HandleMessage(ObjectInformationView::Pick, 5, 5);
    EXPECT_EQ("Only", Selected());
    view->HandleMessage(ObjectInformationView::Pick, 5, 5);
    EXPECT_EQ("none", Selected());
    EXPECT_EQ(0u, only.GetDebugFlags());
    view->HandleMessage(ObjectInformationView::Pick, 5, 5);
    EXPECT_EQ("Only", Selected());

    view->HandleMessage(7, 5, 5); // an unknown kind does nothing
    EXPECT_EQ("Only", Selected());
}

TEST_F(ObjectInformationViewTest, TheSelectionNeverOutlivesItsObject)
{
    // Deleted while selected.
    std::unique_ptr<PickableObject> doomed(new PickableObject("Doomed", 1.0f));
    PickableObject distant("Far", 4.0f);
    view->HandleMessage(ObjectInformationView::Pick, 1, 1);
    ASSERT_EQ("Doomed", Selected());
    doomed.reset();
    EXPECT_EQ(nullptr, view->GetSelected());
    // The pick cycle goes on over the objects that are left.
    view->HandleMessage(ObjectInformationView::Pick, 1, 1);
    EXPECT_EQ("Far", Selected());

    // Removed from its scene while selected.
    Scene scene(nullptr);
    // At 0.5 it is nearer than Far, which is still registered at 4, so the pick on a new pixel
    // must choose it.
    PickableObject* inScene = new PickableObject("InScene", 0.5f);
    scene.AddObject(inScene);
    view->HandleMessage(ObjectInformationView::Pick, 2, 2);
    ASSERT_EQ("InScene", Selected());
    // Removal does not delete the object. That is why its debug flags can be read afterwards, and
    // why the test deletes it itself.
    scene.RemoveObject(inScene);
    EXPECT_EQ(nullptr, view->GetSelected());
    EXPECT_EQ(0u, inScene->GetDebugFlags());
    delete inScene;
}

TEST_F(ObjectInformationViewTest, TheToggleFlipsTheSelectionAndItsGeometryChildren)
{
    // The child's distance of 0 means it cannot be picked, so its visibility can change only
    // through the selected parent.
    PickableObject parent("Parent", 1.0f), child("Child", 0.0f);
    Camera camera("Eye");
    parent.AddChild(&child);
    view->HandleMessage(ObjectInformationView::ToggleVisibility, 0, 0); // nothing selected: nothing happens
    EXPECT_TRUE(parent.IsVisible());
    view->HandleMessage(ObjectInformationView::Pick, 0, 0);
    view->HandleMessage(ObjectInformationView::ToggleVisibility, 0, 0);
    EXPECT_FALSE(parent.IsVisible());
    EXPECT_FALSE(child.IsVisible());
    view->HandleMessage(ObjectInformationView::ToggleVisibility, 0, 0);
    EXPECT_TRUE(child.IsVisible());
    // The child is destroyed before the parent, being declared after it, so the link is undone
    // while both still exist.
    parent.RemoveChild(&child);
}

TEST_F(ObjectInformationViewTest, TheTextNamesTheObjectItsPlaceAndEachMesh)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Two quads make two meshes of two faces and four vertices each, which the counts at the end
    // rely on.
    GeomObject rock(ObjectRecord("Rock", Translation(1, 2, 3), {{Quad(0, 0, 1, 1), Quad(0, 0, 2, 2)}}), nullptr);
    rock.UpdateWorldMatrix(identity);
    GeomObject ground("Ground");
    ground.AddChild(&rock);
    Camera eye("Eye");
    D3DXMATRIX at;
    // The camera shares x and y with the rock and stands at z 13 against 3, so the distance is
    // exactly 10.
    D3DXMatrixTranslation(&at, 1, 2, 13);
    eye.SetWorldMatrix(at);

    EXPECT_TRUE(view->GetInformationLines().empty()) << "nothing selected, nothing printed";
    view->Select(&rock);
    view->SetCamera(&eye);
    const std::vector<std::string> lines = view->GetInformationLines();
    // Stops the test here if the text is too short, because the checks below index the lines
    // directly.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ("Object: Rock", lines[0]);
    EXPECT_EQ("Position: 1.000000, 2.000000, 3.000000", lines[1]);
    EXPECT_EQ(0u, lines[2].find("Animation time: "));
    EXPECT_EQ("Distance from camera: 10.000000", lines[3]);
    EXPECT_EQ("Parent: Ground", lines[4]);
    EXPECT_EQ("Visible: true", lines[5]);
    // Finding the text at position 0 checks only the start of the line; what follows the counts is
    // left open.
    EXPECT_EQ(0u, lines[6].find("Mesh 0: [faces: 2   vertices: 4")) << lines[6];
    int formats = 0;
    int ends = 0;
    for (const std::string& line : lines) {
        // The format entry carries its own line break inside the string, so the comparison has to
        // include it.
        if (line == "   format: S: POSITION NORMAL TEXCOORD0(2) \n") ++formats;
        if (!line.empty() && line.back() == ']') ++ends;
    }
    EXPECT_EQ(2, formats) << "one format line per mesh";
    EXPECT_EQ(2, ends) << "every mesh's entry is closed";

    view->SetCamera(nullptr);
    // Without the distance line, the parent moves up from index 4 to index 3.
    EXPECT_EQ(0u, view->GetInformationLines()[3].find("Parent: ")) << "no camera, no distance line";
    ground.RemoveChild(&rock);
}

// The view keeps a plain pointer to a camera it does not own, so deleting the camera has to clear
// that pointer.
TEST_F(ObjectInformationViewTest, ADeletedCameraIsNoLongerTheViewsCamera)
{
    std::unique_ptr<Camera> eye(new Camera("Eye"));
    view->SetCamera(eye.get());
    eye.reset();
    EXPECT_EQ(nullptr, view->GetCamera());
}
