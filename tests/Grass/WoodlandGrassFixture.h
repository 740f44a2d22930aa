// The woodland's grass on a real device: our generated scene loaded from the
// embedded scene file with its texture folder as storage, the global clock at
// 0, shared by the grass tests that grow and draw grass over our woodland.
#pragma once

#include <gtest/gtest.h>

#include <RealDevice.h>
#include <SourceFolder.h>

#include <memory>
#include <string>

#include "Scene/Scene.h"
#include "Utils/Storage/DiskStorage.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/Timer.h"

class WoodlandGrass : public TestSupport::RealDeviceTest {
protected:
    void SetUp() override
    {
        RealDeviceTest::SetUp();
        if (IsSkipped()) return;
        textures.SetRoot((std::string(TestSupport::SourceFolder()) + "/Velmora 3D/Resources/Scene/Textures").c_str());
        Storage::GetMainStorage()->AddStorage(&textures, false);
        GetGlobalTimer()->SetTime(0.0f);
        scene.reset(new Scene(nullptr));
        scene->LoadScene("Velmora.SSS", nullptr);
        scene->GetRoot()->UpdateHierarchy();
    }
    void TearDown() override
    {
        scene.reset();
        Storage::GetMainStorage()->RemoveStorage(&textures);
        RealDeviceTest::TearDown();
    }

    Storage::CDiskStorage textures;
    std::unique_ptr<Scene> scene;
};
