// A debug-camera input source the tests drive: held and toggled keys, a
// cursor, a window rectangle and mouse movement, with a record of what the
// camera did to the cursor. It runs the tests in a folder of their own, so the
// camera's state file is written there, and empties the camera slot at the end.
#pragma once

#include "Scene/ControlledCamera.h"
#include "Scene/DebugCameraInput.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

class FakeDebugCameraInput : public CDebugCameraInput {
public:
    SHORT GetKeyState(int key) override
    {
        auto it = keys.find(key);
        return it == keys.end() ? SHORT(0) : it->second;
    }
    bool GetCursorPos(POINT* point) override
    {
        *point = cursor;
        return true;
    }
    void SetCursorPos(int x, int y) override
    {
        cursor = POINT {x, y};
        cursorSets.push_back(cursor);
    }
    bool GetWindowRect(HWND, RECT* rect) override
    {
        *rect = window;
        return true;
    }
    void ShowCursor(bool show) override { (show ? shows : hides) += 1; }
    bool ReadMouseTotals(int32_t totals[4]) override
    {
        if (!hasMouse) return false;
        for (int i = 0; i < 3; ++i) {
            totals[i] += pending[i];
            pending[i] = 0;
        }
        return true;
    }
    void StartTimer(UINT milliseconds, TIMERPROC) override
    {
        ++timers;
        timerMilliseconds = milliseconds;
    }

    void Hold(int key, bool held = true) { keys[key] = SHORT(held ? (keys[key] | 0x8000) : (keys[key] & 0x7FFF)); }
    void Toggle(int key, bool on) { keys[key] = SHORT(on ? (keys[key] | 1) : (keys[key] & ~1)); }
    void Release() { keys.clear(); }
    void Move(int32_t dx, int32_t dy, int32_t dw = 0)
    {
        pending[0] += dx;
        pending[1] += dy;
        pending[2] += dw;
    }

    std::map<int, SHORT> keys;
    POINT cursor = {100, 100};
    RECT window = {0, 0, 640, 480};
    int32_t pending[3] = {0, 0, 0};
    bool hasMouse = true;
    std::vector<POINT> cursorSets;
    int shows = 0;
    int hides = 0;
    int timers = 0;
    UINT timerMilliseconds = 0;
};

// Each test in a scratch folder as its current folder, with the fake input.
class DebugCameraTest : public ::testing::Test {
protected:
    DebugCameraTest() : m_Folder("DebugCamera") { }

    void SetUp() override
    {
        char previous[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, previous);
        m_Previous = previous;
        ASSERT_TRUE(SetCurrentDirectoryA(m_Folder.Path().c_str()));
        CControlledCamera::SetInstance(nullptr);
        CDebugCameraInput::Set(&input);
    }
    void TearDown() override
    {
        // The camera writes its states into the scratch folder as it goes.
        CControlledCamera::SetInstance(nullptr);
        CDebugCameraInput::Set(nullptr);
        SetCurrentDirectoryA(m_Previous.c_str());
    }

    std::string StateFile() const { return m_Folder.Read(CControlledCamera::StateFileName); }
    bool WriteStateFile(const std::string& bytes) const
    {
        return m_Folder.Write(CControlledCamera::StateFileName, bytes);
    }

    FakeDebugCameraInput input;

private:
    TestSupport::ScratchFolder m_Folder;
    std::string m_Previous;
};
