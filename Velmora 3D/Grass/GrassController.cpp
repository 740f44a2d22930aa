// The grass controller's areas, its cache of surface grids and the scene scan the grass feature plants by.
#include "Grass/GrassController.h"

#include "Grass/GrassArea.h"
#include "Grass/GrassAreaDesc.h"
#include "Scene/GeomObject.h"
#include "Scene/GeomObjectSurfaceSource.h"
#include "Scene/Surface.h"
#include "Utils/Log.h"
#include "Scene/Scene.h"
#include "Scene/SceneLimits.h"
#include "Utils/FormatString.h"
#include "Utils/NumericUtils.h"
#include "Utils/SafeRelease.h"
#include "Utils/Storage/MainStorage.h"
#include "Utils/TuningControl/TuningControlClass.h"

// Plants, owns and finds grass areas, and keeps one surface grid per ground object for them.
// PlantPair turns tuning values into a description and passes it to AddGrass, which keeps the area
// only if its creation succeeds. GetSurface fills the cache from a stored grid file or, failing
// that, by generating the grid. Areas point into these grids, so a cached grid has to outlive
// them. The remaining helpers find numbered scene objects and build the names of pictures and
// pairs.
GrassController::GrassController(Scene* scene, const D3DCAPS9* caps) : m_pScene(scene), m_pCaps(caps) { }

GrassController::~GrassController()
{
    // Areas point into the cached grids: they go first.
    m_Areas.clear();
    m_SurfaceCache.clear();
    DropShaders();
    SafeRelease(m_pDeclaration);
    // The set-up under a name of its own bound the drawing values to this object.
    if (m_pTuning)
        for (const std::string& name : BoundNames()) m_pTuning->UnbindPrefix(name);
}

GrassArea* GrassController::AddGrass(const GrassAreaDesc& desc)
{
    std::unique_ptr<GrassArea> area(new GrassArea(this, m_pScene, m_pCaps));
    // A failed area is destroyed on return. A successful one stays owned by the list, and the
    // returned pointer survives the list's growth because only the owning pointers move.
    if (!area->Create(desc)) return nullptr;
    m_Areas.push_back(std::move(area));
    return m_Areas.back().get();
}

GrassArea* GrassController::PlantPair(
        GeomObject* surface, GeomObject* sample, const std::string& heightMapName, const PairValues& values)
{
    // Counts from the values file or the console: held where the surface grid can take them (0 is refused by the
    // description's check with its message) rather than converted out of int's range.
    const int maxCells = kMaxSurfaceNodesPerAxis - 1;
    // The limit is one below the node limit because n cells need n + 1 nodes along an axis. Cell
    // counts of 0 stay 0 to be refused later, while the description raises sub-area counts of 0 to
    // 1. Scales arrive in percent: 150 becomes 1.5.
    const GrassAreaDesc desc(sample, surface, heightMapName, ClampedCount(values.widthCells, 0, maxCells),
            ClampedCount(values.heightCells, 0, maxCells), values.grassPerCell,
            ClampedCount(values.widthSubAreas, 0, maxCells), ClampedCount(values.heightSubAreas, 0, maxCells),
            ClampedCount(values.minHeight, 0, 255), values.totalScalePercent / 100.0f,
            values.maxScaleDeltaPercent / 100.0f);
    GrassArea* area = AddGrass(desc);
    if (area) area->SetSoftGrass(values.softGrass);
    return area;
}

GrassArea* GrassController::PlantPair(GeomObject* surface, GeomObject* sample, const std::string& heightMapName,
        const GrassSurfaceValues& grid, const GrassLayerValues& layer)
{
    // The braces fill the values by position, so their order has to follow the members of
    // PairValues.
    return PlantPair(surface, sample, heightMapName,
            {grid.widthCells.Get(), grid.heightCells.Get(), grid.widthSubAreas.Get(), grid.heightSubAreas.Get(),
                    layer.grassPerCell.Get(), layer.minHeight.Get(), layer.totalScale.Get(), layer.maxScaleDelta.Get(),
                    layer.softGrass.IsOn()});
}

Surface* GrassController::GetSurface(GeomObject* object, int columns, int rows)
{
    // The object alone is the key: once a grid is cached, later calls get it even if they ask for
    // other columns and rows.
    auto found = m_SurfaceCache.find(object);
    if (found != m_SurfaceCache.end()) return found->second->surface.get();
    if (!object) return nullptr;

    // The source is stored beside its grid, so it lives as long as the grid does.
    std::unique_ptr<SurfaceCacheEntry> entry(
            new SurfaceCacheEntry {std::unique_ptr<SurfaceSource>(new GeomObjectSurfaceSource(object)),
                    std::make_unique<Surface>(), columns, rows});
    const std::string fileName = object->GetName() + ".bin";
    // A missing or unusable file is not final: the grid is then generated from the object itself.
    if (!entry->surface->Load(fileName.c_str(), entry->source.get(), columns, rows)) {
        LogPrintf(&MainLog, "Error loading grass surface %s at GrassController::GetSurface.\n", fileName.c_str());
        if (!entry->surface->Generate(entry->source.get(), columns, rows)) {
            LogPrintf(&MainLog,
                    "Error while generating grass. Unable to generate surface at GrassController::GetSurface.\n");
            // Nothing is cached on failure, so the next call for this object tries again.
            return nullptr;
        }
    }
    // Taken before the move, which leaves the local entry empty.
    Surface* surface = entry->surface.get();
    m_SurfaceCache[object] = std::move(entry);
    return surface;
}

GrassArea* GrassController::GetArea(int index) const
{
    return index >= 0 && size_t(index) < m_Areas.size() ? m_Areas[size_t(index)].get() : nullptr;
}

GrassArea* GrassController::FindArea(const std::string& surfaceName) const
{
    // If several areas share a surface name, the one planted first is returned.
    for (const std::unique_ptr<GrassArea>& area : m_Areas)
        if (area->GetSurfaceName() == surfaceName) return area.get();
    return nullptr;
}

std::vector<GeomObject*> GrassController::FindNumberedObjects(Scene* scene, const char* format)
{
    std::vector<GeomObject*> objects;
    // Numbers start at 1 and the search ends at the first gap: with objects 1, 2 and 4 only two
    // are found. A null scene gives an empty list.
    for (int i = 1; scene; ++i) {
        GeomObject* object = scene->GetGeomObject(FormatString(format, i));
        if (!object) break;
        objects.push_back(object);
    }
    return objects;
}

std::string GrassController::HeightMapName(int surfaceNumber, int sampleNumber)
{
    const std::string own = FormatString("Grass_Surface%02i_%02i.jpg", surfaceNumber, sampleNumber);
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    // The file is opened only to learn whether it exists. Surface 3 with sample 2 tries
    // Grass_Surface03_02.jpg and otherwise falls back to Grass_Surface03_01.jpg, whose existence
    // is not checked here.
    if (Storage::IStorageFile* file = storage->OpenFile(own.c_str())) {
        storage->CloseFile(file);
        return own;
    }
    return FormatString("Grass_Surface%02i_01.jpg", surfaceNumber);
}

std::string GrassController::PairName(const GeomObject* surface, int sampleNumber)
{
    // A surface named Hill with sample 2 gives Hill_02; the surface must not be null.
    return surface->GetName() + FormatString("_%02i", sampleNumber);
}
