// The shell's object callbacks over the scene's pattern walk: each acts on its
// own kind of object only.
#include "D3DApplication/ScreensaverAppInclude/ObjectCallbacks.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ObjectCallbacks, CamerasTakeTheAspectAndGeometryItsVisibility)
{
    std::unique_ptr<Scene> scene(new Scene(nullptr));
    Camera* main = new Camera("MainCamera01");
    Camera* other = new Camera("Camera01_01");
    GeomObject* tree = new GeomObject("Tree01");
    GeomObject* leaves = new GeomObject("Leaves01");
    // The casts give the braced list the one element type it needs.
    for (Object* object : {static_cast<Object*>(main), static_cast<Object*>(other), static_cast<Object*>(tree)})
        scene->AddObject(object);
    tree->AddChild(leaves);
    // The leaves are the tree's child and also in the scene themselves, so a pattern can reach
    // them by name.
    scene->AddObject(leaves);

    float aspect = 16.0f / 9.0f;
    // The pattern also matches the geometry, which the camera callback has to pass over. The
    // aspect travels as an address, so the variable must outlive the walk.
    scene->ForEachObjectMatching(".*", SetCameraAspectCallback, reinterpret_cast<intptr_t>(&aspect));
    EXPECT_FLOAT_EQ(aspect, main->GetAspectRatio());
    EXPECT_FLOAT_EQ(aspect, other->GetAspectRatio());

    // The leaves' name doesn't match, so only the tree can have hidden them.
    scene->ForEachObjectMatching("Tree.*|Main.*", HideObjectCallback, 0);
    EXPECT_FALSE(tree->IsVisible());
    EXPECT_FALSE(leaves->IsVisible()) << "geometry children follow";
    scene->ForEachObjectMatching("Tree01", ShowObjectCallback, 0);
    EXPECT_TRUE(leaves->IsVisible());
    // Unlike visibility, this flag is expected to change on the matched object alone.
    scene->ForEachObjectMatching("Leaves01", ClearObjectFlagCallback, 0);
    EXPECT_FALSE(leaves->IsOccludable());
    EXPECT_TRUE(tree->IsOccludable());
}

} // namespace
