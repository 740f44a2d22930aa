// The "Debug.VectorsLength" tuning value of the screensaver application sets
// the length of the normal lines that meshes draw for debugging.
#include "ScreensaverTestApp.h"
#include "ScreensaverAppTestAccess.h"

#include "Scene/Mesh.h"

#include <gtest/gtest.h>

namespace {

class AppDebugVectors : public AppWithDevice {
protected:
    void TearDown() override
    {
        Mesh::SetNormalLength(0.01f);
        AppWithDevice::TearDown();
    }
};

} // namespace

TEST_F(AppDebugVectors, TheTuningValueSetsTheMeshesNormalLength)
{
    Initialise();
    for (float length : {2.5f, 0.0f, 40.0f}) {
        CScreensaverAppTestAccess::TuningControl(*app).SetValue("Debug.VectorsLength", length);
        EXPECT_EQ(length, Mesh::GetNormalLength());
    }
}
