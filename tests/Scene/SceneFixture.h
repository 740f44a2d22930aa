// A scene test fixture: scene files written to a scratch folder that the main
// storage searches first, and a scene without a device.
#pragma once

#include "Scene/Scene.h"
#include "SceneRecords.h"

#include "ScratchFolder.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class SceneFileTest : public ::testing::Test {
protected:
    SceneFileTest() : folder("SceneFiles") { }
    void SetUp() override
    {
        GetGlobalTimer()->SetTime(0.0f);
        disk.SetRoot(folder.Path().c_str());
        Storage::GetMainStorage()->AddStorage(&disk, true);
        scene.reset(new Scene(nullptr));
    }
    void TearDown() override
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&disk);
    }
    void WriteScene(const std::string& name, const ScenePack::Scene& message)
    {
        ASSERT_TRUE(folder.Write(name, message.SerializePartialAsString()));
    }

    TestSupport::ScratchFolder folder;
    Storage::CDiskStorage disk;
    std::unique_ptr<Scene> scene;
};
