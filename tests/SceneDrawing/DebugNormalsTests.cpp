// The debug drawing of a mesh's normals: lines of the length that the
// shell's "Debug.VectorsLength" sets, drawn through the debug overlay over
// the scene; none at length 0.
#include "SceneDrawingFixture.h"

#include "DrawingUtils/DebugInfo.h"

using namespace SceneDrawing;

namespace {

class DebugNormalsTest : public SceneDrawingTest {
protected:
    void TearDown() override
    {
        Mesh::SetNormalLength(0.01f);
        if (m_pDevice) CDebugInfo::Instance()->Clear();
        SceneDrawingTest::TearDown();
    }

    // The ground and a small marker whose normals point along +X, so seen
    // from above their lines run sideways over the ground toward x = -5.
    void LoadMarker()
    {
        ScenePack::Scene file = Woodland();
        AddMaterial(&file, "MarkerMaterial", 0.2f, 0.2f, 0.2f);
        AddRectangle(&file, "Marker", "MarkerMaterial", -45.0f, -40.0f, -42.0f, -30.0f, 5.0f, 1,
                D3DXVECTOR3(1.0f, 0.0f, 0.0f));
        Load(file);
        m_Scene->GetGeomObject("Marker")->SetDebugFlags(GeomObject::DebugNormals);
    }

    void DrawFrameWithOverlay()
    {
        CDebugInfo* overlay = CDebugInfo::Instance();
        overlay->Clear();
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        m_Scene->Update();
        overlay->Render();
        device.EndFrame();
    }

    // Red pixels (the normals' colour) in the strip the lines cross.
    int RedPixelsBesideTheMarker(RECT* strip)
    {
        *strip = WorldRect(D3DXVECTOR3(-39.0f, -41.0f, 5.0f), D3DXVECTOR3(-20.0f, -29.0f, 5.0f), 0);
        int count = 0;
        for (LONG y = strip->top; y < strip->bottom; ++y)
            for (LONG x = strip->left; x < strip->right; ++x) {
                const D3DCOLOR c = device.Pixel(UINT(x), UINT(y));
                count += ((c >> 16) & 0xff) > 180 && ((c >> 8) & 0xff) < 80 && (c & 0xff) < 80;
            }
        return count;
    }
};

} // namespace

TEST_F(DebugNormalsTest, NormalLinesAreAsLongAsTheTunedLengthAndAbsentAtZero)
{
    LoadMarker();
    const struct {
        float length;
        bool linesCrossTheStrip;
    } cases[] = {{30.0f, true}, {0.0f, false}, {0.01f, false}};
    for (const auto& c : cases) {
        Mesh::SetNormalLength(c.length);
        DrawFrameWithOverlay();
        RECT strip;
        const int red = RedPixelsBesideTheMarker(&strip);
        if (c.linesCrossTheStrip) {
            // Two lines (one per vertex row) across the whole strip.
            EXPECT_GE(red, int(strip.right - strip.left)) << "length " << c.length;
        } else {
            EXPECT_EQ(0, red) << "length " << c.length;
            EXPECT_TRUE(device.RegionNear(strip, kGround)) << "length " << c.length;
        }
    }
    // Without the debug flag nothing is drawn whatever the length.
    Mesh::SetNormalLength(30.0f);
    m_Scene->GetGeomObject("Marker")->SetDebugFlags(0);
    DrawFrameWithOverlay();
    RECT strip;
    EXPECT_EQ(0, RedPixelsBesideTheMarker(&strip));
}
