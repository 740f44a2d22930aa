// The debug view's object names: an object in view has its name queued at its
// pixel in white; one outside the view has it drawn at once in light red at
// the border it lies beyond, also when it is behind the camera, at the height
// its elevation gives.
#include "Scene/Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DrawingUtils/DXUtilFrustum.h"
#include "DrawingUtils/DebugInfo.h"
#include "RealDevice.h"
#include "Scene/Camera.h"

using TestSupport::RealDeviceTest;

namespace {

class ObjectDebugNameTest : public RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        if (IsSkipped()) return;
        camera.reset(new Camera("Eye"));
        D3DXMATRIX place, identity;
        D3DXMatrixTranslation(&place, 0, 0, 10);
        D3DXMatrixIdentity(&identity);
        camera->SetLocalMatrix(place);
        camera->UpdateWorldMatrix(identity);
        camera->SetTargetPoint(100, 0, 10);
        camera->SetAspectRatio(1.0f);
        camera->Activate(0);
        eye = *camera->GetPosition();
        ahead = camera->GetViewDirection();
        const D3DXMATRIX& view = camera->GetViewMatrix();
        right = D3DXVECTOR3(view._11, view._21, view._31);
    }
    void TearDown() override
    {
        if (m_pDevice) CDebugInfo::Instance()->Clear();
        camera.reset();
        RealDeviceTest::TearDown();
    }

    // Runs the debug view of an object named Marker at the point.
    void ShowNameAt(const D3DXVECTOR3& point)
    {
        CDebugInfo::Instance()->Clear();
        Object marker("Marker");
        D3DXMATRIX place, identity;
        D3DXMatrixTranslation(&place, point.x, point.y, point.z);
        D3DXMatrixIdentity(&identity);
        marker.SetLocalMatrix(place);
        marker.UpdateWorldMatrix(identity);
        marker.SetShowDebugInfo(true);
        device.BeginFrame(D3DCOLOR_XRGB(0, 0, 0));
        marker.UpdateHierarchy();
        device.EndFrame();
    }

    std::unique_ptr<Camera> camera;
    D3DXVECTOR3 eye, ahead, right;
};

TEST_F(ObjectDebugNameTest, NamesOutsideTheViewAreDrawnAtTheBorderTheyLieBeyond)
{
    CDebugInfo* overlay = CDebugInfo::Instance();
    const float width = float(kWidth), height = float(kHeight);
    const float textWidth = float(overlay->GetTextWidth("Marker"));

    D3DXVECTOR3 screen;
    DXUtil::ProjectToScreen(&screen, eye + ahead * 50.0f + right * 10.0f);
    ASSERT_GT(screen.x, width / 2) << "the camera's right is the screen's right";

    ShowNameAt(eye + ahead * 50.0f);
    ASSERT_EQ(1u, overlay->GetQueuedText().GetItems().size()) << "in view: queued at its pixel";
    EXPECT_NEAR(width / 2, overlay->GetQueuedText().GetItems()[0].x, 1.0f);
    EXPECT_EQ(1.0f, overlay->GetQueuedText().GetItems()[0].color[2]) << "white";
    EXPECT_TRUE(overlay->GetImmediateText().GetItems().empty());

    const struct {
        const char* where;
        D3DXVECTOR3 point;
        float x;
    } cases[] = {
            {"right of the view", eye + ahead * 50.0f + right * 500.0f, width - textWidth},
            {"left of the view", eye + ahead * 50.0f - right * 500.0f, 0.0f},
            {"behind, to the right", eye - ahead * 50.0f + right * 20.0f, width - textWidth},
            {"behind, to the left", eye - ahead * 50.0f - right * 20.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ShowNameAt(c.point);
        EXPECT_TRUE(overlay->GetQueuedText().GetItems().empty());
        ASSERT_EQ(1u, overlay->GetImmediateText().GetItems().size());
        const CachedText::Item& item = overlay->GetImmediateText().GetItems()[0];
        EXPECT_EQ("Marker", item.text);
        EXPECT_NEAR(c.x, item.x, 1.0f);
        EXPECT_NEAR(height / 2, item.y, 2.0f) << "level with the camera: half way up the border";
        EXPECT_FLOAT_EQ(0.7f, item.color[1]) << "light red";
    }

    // Far above the view, to the right: at the top of the right border.
    ShowNameAt(eye + ahead * 50.0f + right * 500.0f + D3DXVECTOR3(0, 0, 5000.0f));
    ASSERT_EQ(1u, overlay->GetImmediateText().GetItems().size());
    EXPECT_NEAR(0.0f, overlay->GetImmediateText().GetItems()[0].y, 1.0f);
    // Far below: on the bottom edge, the text above it.
    ShowNameAt(eye + ahead * 50.0f + right * 500.0f - D3DXVECTOR3(0, 0, 5000.0f));
    ASSERT_EQ(1u, overlay->GetImmediateText().GetItems().size());
    EXPECT_NEAR(height - float(overlay->GetLineHeight()), overlay->GetImmediateText().GetItems()[0].y, 1.0f);
}

} // namespace
