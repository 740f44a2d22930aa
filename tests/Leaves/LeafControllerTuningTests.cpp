// The leaf controller's own set-up under a prefix of its own: the groups file read through the main storage, its
// objects made leaves, every grouped object's values made with their defaults and bound (an edit reaches its group's
// leaves only), nothing bound without a tree, the bindings gone with the controller; and the fog it is handed.
#include "LeavesFixture.h"

#include "Leaves/LeafController.h"

#include "Scene/Scene.h"
#include "Utils/TuningControl/TuningControl.h"

#include <LogCapture.h>

#include <memory>
#include <new>
#include <string>

using namespace LeavesTest;
using TestSupport::LogCapture;

namespace {

const char kGroveFile[] = "Grove.txt";
const char kGroveGroups[] = "[Birch]\r\nBirch\\d+\r\n\r\n[Pine]\r\nPine01\r\n";

class LeafControllerTuning : public LeavesFixture {
protected:
    void Edit(const std::string& name, float value)
    {
        *tuning.GetValuePtr(name) = value;
        tuning.SetValue(name, value);
    }

    TuningControl tuning;
};

TEST_F(LeafControllerTuning, TheGroupsFileMakesLeavesWithTheirGroupsValues)
{
    Load(Grove());
    ASSERT_TRUE(m_Folder.Write(kGroveFile, kGroveGroups));
    LeafController controller(&tuning, "Grove", m_Scene.get(), kGroveFile);
    ASSERT_EQ(3u, controller.GetLeavesCount());
    ASSERT_EQ(2u, controller.GetGroups().size());
    EXPECT_EQ("Pine", controller.GetGroups()[1].name);
    EXPECT_EQ(nullptr, m_Scene->GetGeomObject("Birch02")) << "the controller draws it now";
    Leaves* pine = controller.FindLeaves("Pine01");
    Leaves* birch = controller.FindLeaves("Birch02");
    ASSERT_NE(nullptr, pine);
    ASSERT_NE(nullptr, birch);

    // Every value is made with its default and reaches the leaves at once.
    const struct {
        const char* name;
        float value;
        float (*read)(const Leaves&);
    } defaults[] = {
            {"Grove.Pine.WaveFrequency", 0.02f, [](const Leaves& l) { return l.GetWaveFrequency(); }},
            {"Grove.Pine.Wind.ChangeFrequency", 1.0f, [](const Leaves& l) { return l.GetWindChangeFrequency(); }},
            {"Grove.Pine.Wind.MaxScale", 0.5f, [](const Leaves& l) { return l.GetWindMaxScale(); }},
            {"Grove.Pine.Wind.MinScale", 0.1f, [](const Leaves& l) { return l.GetWindMinScale(); }},
            {"Grove.Pine.WaveDistort.Z", 1.0f, [](const Leaves& l) { return l.GetWaveDistortZ().w; }},
            {"Grove.Pine.WaveDirX.W", 0.008f, [](const Leaves& l) { return l.GetWave().dirX.w; }},
            {"Grove.Pine.WaveDirY.W", -0.002f, [](const Leaves& l) { return l.GetWave().dirY.w; }},
            {"Grove.Pine.WaveSpeed.Y", 0.3f, [](const Leaves& l) { return l.GetWave().speed.y; }},
            {"Grove.Pine.LightingWaveScale.Z", 0.1f, [](const Leaves& l) { return l.GetWave().lightingWaveScale.z; }},
            {"Grove.Pine.LightingScaleBias.Y", 0.9f, [](const Leaves& l) { return l.GetWave().lightingScaleBias.y; }},
            {"Ambient.Leaves.Pine.G", 1.0f, [](const Leaves& l) { return l.GetCustomAmbient().y; }},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(tuning.Exists(d.name));
        EXPECT_FLOAT_EQ(d.value, *tuning.GetValuePtr(d.name));
        EXPECT_FLOAT_EQ(d.value, d.read(*pine));
        // An edit reaches the group's leaves, not the other group's.
        Edit(d.name, 7.0f);
        EXPECT_FLOAT_EQ(7.0f, d.read(*pine));
        EXPECT_NE(7.0f, d.read(*birch));
    }
    EXPECT_EQ(D3DXVECTOR4(7, 7, 7, 7), pine->GetWaveDistortZ()) << "a distortion fills all four components";
    EXPECT_EQ(1.0f, pine->GetCustomAmbient().w) << "the colour stays opaque";

    // A value the tree already holds is kept.
    tuning.GetValue("Grove.Solo.Wind.MaxScale", 0.75f);
    controller.BindTuning("Solo", "Birch01");
    EXPECT_FLOAT_EQ(0.75f, controller.FindLeaves("Birch01")->GetWindMaxScale());
    EXPECT_FLOAT_EQ(0.1f, controller.FindLeaves("Birch01")->GetWindMinScale());
}

// An object its groups file names on several lines is added for each: the first makes it leaves and takes it out of
// the scene, the others find no object of that name and say so, the first time in full, then counted for the file.
TEST_F(LeafControllerTuning, AnObjectSeveralLinesNameIsAddedForEachAndFoundGoneAfterTheFirst)
{
    Load(Grove());
    ASSERT_TRUE(m_Folder.Write(kGroveFile, "[Birch]\r\nBirch\\d+\r\n[Pine]\r\nPine01\r\nPine.*\r\nPine01\r\n"));
    LogCapture log;
    LeafController controller(&tuning, "Grove", m_Scene.get(), kGroveFile);
    ASSERT_EQ(2u, controller.GetGroups().size());
    EXPECT_EQ(3u, controller.GetGroups()[1].objects.size()) << "Pine01 once for each of its three lines";
    EXPECT_EQ(3u, controller.GetLeavesCount()) << "leaves once for each object";
    EXPECT_EQ(1u, log.Count("Error while adding leaves. No object with name \"Pine01\"")) << log.Messages();
    EXPECT_EQ(1u,
            log.Count("1 more message about \"Grove.txt\" not logged, like: Error while adding leaves. No object "
                      "with name"))
            << log.Messages();
    ASSERT_NE(nullptr, controller.FindLeaves("Pine01"));
    EXPECT_TRUE(tuning.Exists("Grove.Pine.WaveFrequency")) << "its values bound all the same";
}

TEST_F(LeafControllerTuning, WithoutATreeTheGroupsAreReadAndNothingIsBound)
{
    Load(Grove());
    ASSERT_TRUE(m_Folder.Write(kGroveFile, kGroveGroups));
    LeafController controller(nullptr, "Grove", m_Scene.get(), kGroveFile);
    EXPECT_EQ(3u, controller.GetLeavesCount());
    controller.BindAllTuning();
    controller.BindTuning("Pine", "Pine01");
    EXPECT_FALSE(tuning.Exists("Grove.Pine.WaveFrequency"));
}

TEST_F(LeafControllerTuning, AMissingGroupsFileLeavesTheFoliageToTheScene)
{
    Load(Grove());
    LogCapture log;
    LeafController controller(&tuning, "Grove", m_Scene.get(), "NoSuchGrove.txt");
    EXPECT_TRUE(log.Contains("Error: Failed to open strings file name \"NoSuchGrove.txt\"")) << log.Messages();
    EXPECT_EQ(0u, controller.GetLeavesCount());
    EXPECT_TRUE(controller.GetGroups().empty());
    EXPECT_NE(nullptr, m_Scene->GetGeomObject("Birch01"));
}

TEST_F(LeafControllerTuning, TheBindingsGoWithTheController)
{
    Load(Grove());
    ASSERT_TRUE(m_Folder.Write(kGroveFile, kGroveGroups));
    int calls = 0;
    tuning.BindValue("Grove.Other", [&calls](float) { ++calls; });
    // The first controller and then a plain one over a fresh scene live in the same place, so a binding the first
    // left behind would reach the second's leaves of the same name.
    alignas(LeafController) unsigned char place[sizeof(LeafController)];
    LeafController* first = new (place) LeafController(&tuning, "Grove", m_Scene.get(), kGroveFile);
    ASSERT_EQ(3u, first->GetLeavesCount());
    first->~LeafController();
    Load(Grove());
    LeafController* second = new (place) LeafController(m_Scene.get());
    Leaves* pine = second->AddLeaves("Pine01");
    ASSERT_NE(nullptr, pine);
    pine->SetWindMaxScale(0.25f);
    Edit("Grove.Pine.Wind.MaxScale", 7.0f);
    Edit("Grove.Pine.WaveSpeed.W", 7.0f);
    Edit("Ambient.Leaves.Pine.B", 7.0f);
    tuning.NotifyAll();
    EXPECT_EQ(0.25f, pine->GetWindMaxScale());
    EXPECT_NE(7.0f, pine->GetWave().speed.w) << "every component's binding went";
    EXPECT_NE(7.0f, pine->GetCustomAmbient().z) << "every channel's binding went";
    EXPECT_EQ(2, calls) << "another's binding stays";
    second->~LeafController();
}

TEST_F(LeafControllerTuning, TheFogHandedOverIsTheFogTheLeavesDrawWith)
{
    Load(Grove());
    LeafController controller(m_Scene.get());
    const FogParameters fog {D3DCOLOR_ARGB(255, 10, 20, 30), D3DFOG_EXP2, false, 0.25f, 5.0f, 50.0f};
    controller.SetFog(fog);
    const FogParameters& held = controller.GetFog();
    EXPECT_EQ(fog.color, held.color);
    EXPECT_EQ(fog.mode, held.mode);
    EXPECT_EQ(fog.density, held.density);
    EXPECT_EQ(fog.start, held.start);
    EXPECT_EQ(fog.end, held.end);
    for (int family = 0; family < 3; ++family)
        EXPECT_EQ(nullptr, controller.GetShader(family, false)) << "handing over the fog loads no program";
}

} // namespace
