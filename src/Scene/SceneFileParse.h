// One scene file's bytes parsed into its records, on whichever thread reads them: the drawing thread for a file a
// storage holds in memory, a worker for one read from disk under the start's deadline (Scene::ParseSceneFile) or one
// parsed while the program starts (SceneFileAhead.h).
#pragma once

#include "Scene.pb/Scene.pb.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Storage {
class IStorageFile;
}

// What of the file parsed; a damaged file logs one line (and the parser's first messages) and gives what parsed
// before the damage, a file that asks for more memory than there is an empty scene.
std::unique_ptr<ScenePack::Scene> ParseSceneFileRecords(const std::string& path, Storage::IStorageFile* file);
// The same for bytes that stay in memory while they are parsed (a file of the program's own resources).
std::unique_ptr<ScenePack::Scene> ParseSceneFileRecords(const std::string& path, const void* bytes, uint32_t size);
