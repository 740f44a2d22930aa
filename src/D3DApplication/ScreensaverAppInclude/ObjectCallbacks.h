// Callbacks the shell passes to the scene's walk over objects whose names
// match a pattern (Scene::ForEachObjectMatching); each acts only on the kind
// of object it is meant for and leaves the others alone.
#pragma once

#include <cstdint>

class Object;

// Geometry objects: visible, with their geometry children.
void ShowObjectCallback(Object* object, intptr_t unused);
// Geometry objects: hidden, with their geometry children.
void HideObjectCallback(Object* object, intptr_t unused);
// Cameras: the aspect ratio the value points at (a float).
void SetCameraAspectCallback(Object* object, intptr_t aspect);
// Geometry objects: no longer hidden by occluders.
void ClearObjectFlagCallback(Object* object, intptr_t unused);
// Geometry objects: the material flag of every render part set or cleared.
void SetMaterialFlagCallback(Object* object, intptr_t unused);
void ClearMaterialFlagCallback(Object* object, intptr_t unused);
