// Which sub-areas a frame draws: the distance from the camera to a sub-area's
// nearest box corner against the drawing distance, and the box against the
// six view planes when culling is on.
#include <gtest/gtest.h>

#include <cfloat>

#include "Grass/GrassArea.h"
#include "Grass/GrassSubArea.h"

namespace {

// A sub-area over 0..10 in x and y whose one item stands at z 0 and whose tufts are 1 high and 0 wide.
GrassSubArea MakeSubArea()
{
    GrassSubArea subArea(nullptr, 0, 0, 10, 10);
    subArea.AddItem(GrassItem {5, 5, 0, 1});
    subArea.ComputeCorners(0.0f, 1.0f);
    return subArea;
}

void SetPlanes(D3DXPLANE planes[6], const D3DXPLANE& first)
{
    planes[0] = first;
    for (int i = 1; i < 6; ++i) planes[i] = D3DXPLANE(0, 0, 0, 1); // every point inside
}

TEST(GrassSelection, TheBoxSpansTheRectangleAndTheItemHeights)
{
    GrassSubArea subArea = MakeSubArea();
    subArea.AddItem(GrassItem {2, 2, -3, 1});
    subArea.ComputeCorners(0.5f, 1.0f);
    const D3DXVECTOR3* c = subArea.GetCorners();
    const D3DXVECTOR3 expected[8] = {{-0.5f, -0.5f, -3}, {10.5f, -0.5f, -3}, {10.5f, 10.5f, -3}, {-0.5f, 10.5f, -3},
            {-0.5f, -0.5f, 1}, {10.5f, -0.5f, 1}, {10.5f, 10.5f, 1}, {-0.5f, 10.5f, 1}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], c[i]) << "corner " << i;
    EXPECT_EQ(2, subArea.GetCount());
    EXPECT_EQ(nullptr, subArea.GetItem(2));
    EXPECT_EQ(nullptr, subArea.GetItem(-1));
}

TEST(GrassSelection, ASubAreaIsDrawnWhenNearerThanTheDrawingDistanceAndInViewWhenCulling)
{
    const D3DXPLANE all(0, 0, 0, 1);
    const D3DXPLANE none(0, 0, 0, -1);
    // Two corners of the box lie on this plane, the other six behind it.
    const D3DXPLANE touching(-1, -1, 0, 0);
    const D3DXPLANE cutting(1, 0, 0, -5);
    const struct {
        const char* name;
        float maxDistance;
        bool culling;
        D3DXPLANE plane;
        bool drawn;
    } cases[] = {
            {"nearer than the distance", 5.01f, false, all, true},
            {"exactly at the distance", 5.0f, false, all, false},
            {"no culling draws what is behind the camera", FLT_MAX, false, none, true},
            {"culling drops a box behind a plane", FLT_MAX, true, none, false},
            {"corners on a plane are outside", FLT_MAX, true, touching, false},
            {"a box cut by a plane is inside", FLT_MAX, true, cutting, true},
            {"culling keeps a box in view", FLT_MAX, true, all, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrassSubArea subArea = MakeSubArea();
        subArea.UpdateDistance(D3DXVECTOR3(-3, -4, 0));
        EXPECT_FLOAT_EQ(5.0f, subArea.GetDistance()) << "to the nearest corner (0, 0, 0)";
        GrassArea area(nullptr, nullptr, nullptr);
        area.SetMaxDrawDistance(c.maxDistance);
        area.SetFrustumCulling(c.culling);
        D3DXPLANE planes[6];
        SetPlanes(planes, c.plane);
        EXPECT_EQ(c.drawn, area.IsSubAreaDrawn(&subArea, planes));
        if (c.culling) {
            EXPECT_EQ(c.drawn, subArea.IsVisible()) << "the test is kept as the visible flag";
        }
    }
}

TEST(GrassSelection, BoxesPassOnlyWhenSomeCornerIsStrictlyInsideEveryPlane)
{
    GrassSubArea subArea = MakeSubArea();
    const D3DXVECTOR3* corners = subArea.GetCorners();
    D3DXPLANE planes[6];
    SetPlanes(planes, D3DXPLANE(0, 0, 1, -1)); // z > 1: the top face lies on it
    EXPECT_FALSE(BoxPassesPlanes(corners, planes));
    SetPlanes(planes, D3DXPLANE(0, 0, 1, -0.999f));
    EXPECT_TRUE(BoxPassesPlanes(corners, planes));
    planes[5] = D3DXPLANE(1, 0, 0, 11); // x > -11 holds everywhere
    EXPECT_TRUE(BoxPassesPlanes(corners, planes));
    planes[5] = D3DXPLANE(-1, 0, 0, -11); // x < -11 holds nowhere
    EXPECT_FALSE(BoxPassesPlanes(corners, planes)) << "the last plane counts too";
}

} // namespace
