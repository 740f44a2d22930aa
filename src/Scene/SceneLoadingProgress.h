// What a scene's loading tells as it goes (Scene::CLoadingProgressHandler): a header of its own, so that the shell's
// loading screen takes it without the whole scene.
#pragma once

#include <cstdint>

// Told once per loaded item (texture image, material, light, geometry object, camera) with the item's index and the
// scene's item count.
class CSceneLoadingProgressHandler {
public:
    virtual void OnSceneLoadingProgress(int32_t index, int32_t count) = 0;

protected:
    ~CSceneLoadingProgressHandler() = default;
};
