// A scene file of the program's own resources, parsed on a worker while the program starts: Direct3D, the display
// probes and the window hold the drawing thread for a second or more, and the woodland's file takes a few tenths of
// a second to parse. The scene takes the parsed file when it loads (Scene::ParseSceneFile). A file the storage finds
// on disk is outside input and left to the scene's own loading.
#pragma once

#include "Scene.pb/Scene.pb.h"

#include <cstdint>
#include <memory>
#include <string>

#include <windows.h>

namespace Storage {
class IStorageFile;
}

class CSceneFileAhead {
public:
    CSceneFileAhead() = default;
    // Waits for the worker: what it parses is dropped with it.
    ~CSceneFileAhead();
    CSceneFileAhead(const CSceneFileAhead&) = delete;
    CSceneFileAhead& operator=(const CSceneFileAhead&) = delete;

    // Opens the file through the main storage (on the calling thread, as the storage wants); when the storage holds
    // it in memory and it is no longer than mostBytes, a worker parses it from here on.
    void Start(const std::string& path, uint32_t mostBytes);
    // The parsed file of this path, once the worker is done; null when none was started for it.
    std::unique_ptr<ScenePack::Scene> Take(const std::string& path);

private:
    void JoinWorker();
    void Finish();

    std::string m_Path;
    // Held open while the worker reads its bytes, closed by the thread that opened it.
    Storage::IStorageFile* m_pFile = nullptr;
    HANDLE m_hWorker = nullptr;
    std::unique_ptr<ScenePack::Scene> m_Parsed;
};
