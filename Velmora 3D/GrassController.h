// GrassController: owns the grass areas of one scene, in the order they were
// made, and the surface grids the grass is scattered over, one per ground
// object.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class GeomObject;
class GrassArea;
class GrassAreaDesc;
class Scene;
class Surface;
class SurfaceSource;

class GrassController {
public:
    // The capabilities record must outlive the controller.
    GrassController(Scene* scene, const D3DCAPS9* caps);
    ~GrassController();
    GrassController(const GrassController&) = delete;
    GrassController& operator=(const GrassController&) = delete;

    // The new area, or null when it could not be generated (nothing is kept).
    GrassArea* AddGrass(const GrassAreaDesc& desc);
    // The grid over the object, made at the first request and kept under the
    // object alone: later requests get it whatever counts they ask for.
    Surface* GetSurface(GeomObject* object, int columns, int rows);

    int GetAreaCount() const { return int(m_Areas.size()); }
    GrassArea* GetArea(int index) const;
    // The first area over the ground object of that name.
    GrassArea* FindArea(const std::string& surfaceName) const;
    Scene* GetScene() const { return m_pScene; }
    const std::string& GetTuningPrefix() const { return m_TuningPrefix; }

private:
    struct SurfaceCacheEntry {
        // The grid keeps a pointer to its source, so the entry owns both.
        std::unique_ptr<SurfaceSource> source;
        std::unique_ptr<Surface> surface;
        int columns;
        int rows;
    };

    Scene* m_pScene;
    const D3DCAPS9* m_pCaps;
    std::vector<std::unique_ptr<GrassArea>> m_Areas;
    std::map<const GeomObject*, std::unique_ptr<SurfaceCacheEntry>> m_SurfaceCache;
    std::string m_TuningPrefix = "Ambient.Grass";
};
