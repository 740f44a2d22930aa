// The leaf vertex programs: every shipped program assembles and is created with the leaf layout, each fog mode
// hands the leaves its own family, a missing or damaged program is logged once rather than every frame until the
// fog mode changes or a retry is asked for, and the controller gives its programs back (the device's reference count
// returns to 0 at the fixture's teardown).
#include "LeavesFixture.h"

#include "Leaves/LeafController.h"

#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/SafeRelease.h"

#include <LogCapture.h>

using namespace LeavesTest;
using TestSupport::LogCapture;

namespace {

ScenePack::Scene OneCrown()
{
    ScenePack::Scene file;
    AddMaterial(&file, "Foliage");
    AddCard(&file, "Crown01", -20, -20, 20, 20, 0, 0);
    AddCamera(&file, 50.0f);
    return file;
}

class LeafShaders : public LeavesFixture { };

} // namespace

TEST_F(LeafShaders, EveryShippedProgramAssemblesWithTheLeafLayout)
{
    MountShaders(ShippedShaderFolder());
    for (const char* name : {"LeavesFogLinear.vsh", "LeavesFogExp.vsh", "LeavesFogExp2.vsh",
                 "LeavesNoLightingFogLinear.vsh", "LeavesNoLightingFogExp.vsh", "LeavesNoLightingFogExp2.vsh"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        IDirect3DVertexShader9* shader = nullptr;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_TRUE(LoadLeavesShader(&shader, &declaration, name)) << log.Messages();
        EXPECT_NE(nullptr, shader);
        D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH] = {};
        UINT count = MAXD3DDECLLENGTH;
        ASSERT_NE(nullptr, declaration);
        ASSERT_EQ(D3D_OK, declaration->GetDeclaration(elements, &count));
        EXPECT_EQ(5u, count) << "four elements and the end";
        EXPECT_EQ(32, elements[3].Offset);
        EXPECT_EQ(1, elements[3].UsageIndex);
        SafeRelease(shader);
        SafeRelease(declaration);
    }
    for (const char* name :
            {"LeavesProjShadowsFogLinear.vsh", "LeavesProjShadowsFogExp.vsh", "LeavesProjShadowsFogExp2.vsh"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        IDirect3DVertexShader9* shader = nullptr;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_TRUE(LoadLeavesProjShadowsShader(&shader, &declaration, name)) << log.Messages();
        SafeRelease(shader);
        SafeRelease(declaration);
    }
}

TEST_F(LeafShaders, EachFogModeGetsItsFamilyAndTheControllerReleasesThem)
{
    MountShaders(ShippedShaderFolder());
    Load(OneCrown());
    {
        LeafController controller(m_Scene.get());
        Leaves* leaves = controller.AddLeaves("Crown01");
        ASSERT_NE(nullptr, leaves);
        // Before any preparation the leaves draw with their meshes' own path.
        EXPECT_EQ(nullptr, leaves->GetVertexShader());
        const struct {
            int mode;
            int family;
        } modes[] = {{D3DFOG_NONE, 0}, {D3DFOG_EXP, 1}, {D3DFOG_EXP2, 2}, {D3DFOG_LINEAR, 0}};
        for (const auto& m : modes) {
            SCOPED_TRACE(m.mode);
            LogCapture log;
            DrawFrame(&controller, m.mode);
            EXPECT_FALSE(log.Contains("Error")) << log.Messages();
            ASSERT_NE(nullptr, controller.GetShader(m.family, false));
            EXPECT_EQ(controller.GetShader(m.family, false), leaves->GetVertexShader());
            EXPECT_EQ(controller.GetShader(m.family, true), leaves->GetProjShadowsVertexShader());
        }
        // Distinct programs per family, shared by every leaves object.
        EXPECT_NE(controller.GetShader(0, false), controller.GetShader(1, false));
        EXPECT_NE(controller.GetShader(1, false), controller.GetShader(2, false));
    }
    // The teardown checks that nothing holds the device any more: the controller released its six pairs.
}

TEST_F(LeafShaders, AFailingProgramIsLoggedOnceUntilTheFogModeChanges)
{
    // Only a damaged linear program; the others are missing.
    ASSERT_TRUE(m_Folder.Write("LeavesFogLinear.vsh", "vs.1.1\r\nmov oPos, r99\r\n"));
    Load(OneCrown());
    LeafController controller(m_Scene.get());
    Leaves* leaves = controller.AddLeaves("Crown01");
    ASSERT_NE(nullptr, leaves);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame) DrawFrame(&controller, D3DFOG_LINEAR);
    EXPECT_EQ(1u, log.Count("Failed to assemble shader from file 'LeavesFogLinear.vsh'")) << log.Messages();
    EXPECT_EQ(1u, log.Count("No file with shader LeavesProjShadows.vsh."));
    EXPECT_EQ(nullptr, leaves->GetVertexShader());
    // Drawn with the meshes' own path meanwhile: something shows.
    EXPECT_GT(device.Mean(RECT {100, 100, 156, 156}).g, 20);

    // Another fog mode tries its own programs, and the old ones again when it comes back.
    DrawFrame(&controller, D3DFOG_EXP2);
    DrawFrame(&controller, D3DFOG_LINEAR);
    EXPECT_EQ(2u, log.Count("Failed to assemble shader from file 'LeavesFogLinear.vsh'"));
    EXPECT_EQ(1u, log.Count("No file with shader.\n")) << "the squared exponential program is missing";
    // An edit of a tuning value asks for another try.
    controller.RetryFailedShaders();
    DrawFrame(&controller, D3DFOG_LINEAR);
    EXPECT_EQ(3u, log.Count("Failed to assemble shader from file 'LeavesFogLinear.vsh'"));
}

TEST_F(LeafShaders, LeavesWithTheMaterialsEffectGetOnlyTheFog)
{
    MountShaders(ShippedShaderFolder());
    Load(OneCrown());
    LeafController controller(m_Scene.get());
    controller.SetMaterialEffect(true);
    Leaves* leaves = controller.AddLeaves("Crown01");
    ASSERT_NE(nullptr, leaves);
    EXPECT_TRUE(leaves->GetMaterialEffect());
    DrawFrame(&controller, D3DFOG_EXP);
    EXPECT_EQ(nullptr, leaves->GetVertexShader());
    EXPECT_EQ(nullptr, controller.GetShader(1, false)) << "no program is loaded for them";
    EXPECT_EQ(D3DCOLOR_XRGB(0, 0, 0), leaves->GetObject()->GetFogColor());
}
