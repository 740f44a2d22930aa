// GrassController: owns the grass areas of one scene, in the order they were
// made, and the surface grids the grass is scattered over, one per ground
// object; draws them farthest first with the vertex programs of the scene
// fog's mode and hands the drawing settings to every area. It can also set
// itself up from the tuning tree under a name of its own; the player's grass
// is the feature's (GrassFeature), which plants through PlantPair.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9math.h>

#include "Woodland/SwayWaves.h"
#include "DrawingUtils/FogParameters.h"
#include "Grass/GrassValues.h"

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

    // One pair's layer as its tuning values give it: counts and the density threshold as floats, the scales in
    // percent.
    struct PairValues {
        float widthCells, heightCells, widthSubAreas, heightSubAreas;
        float grassPerCell, minHeight, totalScalePercent, maxScaleDeltaPercent;
        bool softGrass;
    };
    // Plants the pair's layer (counts cut toward zero and held where a surface grid can take them) and sets its soft
    // grass; null as AddGrass.
    GrassArea* PlantPair(
            GeomObject* surface, GeomObject* sample, const std::string& heightMapName, const PairValues& values);
    // The same with the surface's grid and the layer's values at one quality as their sets read them.
    GrassArea* PlantPair(GeomObject* surface, GeomObject* sample, const std::string& heightMapName,
            const GrassSurfaceValues& grid, const GrassLayerValues& layer);

    // --- Drawing (GrassControllerDrawing.cpp) ----------------------------------------
    // Every area, farthest from the active camera first.
    void Render();
    // A new fog mode drops both programs: the next frame takes the new mode's.
    void SetFog(const FogParameters& fog);
    void SetVolumeFog(const FogParameters& fog) { m_VolumeFog = fog; }
    const FogParameters& GetFog() const { return m_Fog; }
    const FogParameters& GetVolumeFog() const { return m_VolumeFog; }

    // Every area's wave vector, or its three distortion vectors (each value in all four components).
    void SetWaveVector(D3DXVECTOR4 SwayWaves::*field, const D3DXVECTOR4& value);
    void SetWaveDistort(float x, float y, float z);
    void SetWaveDistortX(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::distortX, value); }
    void SetWaveDistortY(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::distortY, value); }
    void SetWaveDistortZ(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::distortZ, value); }
    void SetWaveDirX(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::dirX, value); }
    void SetWaveDirY(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::dirY, value); }
    void SetWaveSpeed(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::speed, value); }
    void SetLightingWaveScale(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::lightingWaveScale, value); }
    void SetLightingScaleBias(const D3DXVECTOR4& value) { SetWaveVector(&SwayWaves::lightingScaleBias, value); }
    void SetCustomAmbient(const D3DXVECTOR4& value);
    void SetMaxDrawDistance(float distance);
    void SetUseFrustumCulling(bool use);
    void SetUseProjectionShadows(bool use);
    void SetUseDoublePassRendering(bool use);
    void SetSoftGrass(bool soft);

    // The program of the current fog mode, made at the first request. A file
    // that is missing or does not assemble is remembered: it is not read (nor
    // logged) again until the fog mode changes or RetryShaders is called.
    IDirect3DVertexShader9* GetVertexShader();
    IDirect3DVertexShader9* GetProjShadowsVertexShader();
    void RetryShaders();
    IDirect3DVertexDeclaration9* GetVertexDeclaration();
    // Reads, assembles and creates one program; null (logged) on failure.
    IDirect3DVertexShader9* LoadVertexShader(const char* fileName);
    // The files of the current scene-fog mode.
    const char* GetVertexShaderName() const;
    const char* GetProjShadowsVertexShaderName() const;

    void SortTriangles(const D3DXVECTOR3& eye, bool farFirst);
    void DrawDebug();

    // The scene's geometry objects named by the format with 1, 2, ... up to the first number it lacks.
    static std::vector<GeomObject*> FindNumberedObjects(Scene* scene, const char* format);
    // The density picture of a pair: its own when the storage has one, else the surface's first.
    static std::string HeightMapName(int surfaceNumber, int sampleNumber);
    // A pair's name in its generation values: the surface's name and the tuft's number ("Grass_Surface01_02").
    static std::string PairName(const GeomObject* surface, int sampleNumber);

    // --- Set-up under a name of its own (GrassControllerTuning.cpp) ------------------
    // Not run by the player: see "What the player never runs" in the design notes.
    // Values are read under "<name>.", each made with the controller's own start value when the tree lacks it;
    // nothing of the player makes such a controller. The tree must outlive the controller, which unbinds its values
    // when it goes.
    GrassController(Scene* scene, const D3DCAPS9* caps, TuningControl* tuning, const std::string& name, int quality,
            const std::string& tuningPrefix);
    // The grass's scene scan (ScanGrassScene): finds the surfaces and tufts once (hiding the surfaces not shown,
    // taking the tufts out of the scene) and plants every enabled pair at the quality.
    void InitFromScene(int quality);
    // One pair at the quality from its values; null above quality 4 or when the area could not be made.
    GrassArea* AddGrassFromTuning(
            GeomObject* surface, GeomObject* sample, int sampleNumber, const std::string& heightMapName, int quality);
    // Binds the drawing values under the name and the custom ambient under the prefix ("<name>Ambient" when empty).
    void RegisterTuningValues();
    // Plants the grass anew over fresh grids and hands the new areas the current drawing values.
    void Regenerate(int quality);
    // The pair's five values at every quality, made with their defaults where missing.
    void CreateQualityDefaults(const std::string& pair);
    // Qualities 1 to 3 of the pair in even steps of copies per cell between 0 and 4, the rest copied from 0.
    void InterpolateQualityLevels(const std::string& pair);
    void InterpolateAllQualityLevels();
    const std::vector<GeomObject*>& GetSurfaces() const { return m_Surfaces; }
    const std::vector<GeomObject*>& GetSamples() const { return m_Samples; }
    int GetQuality() const { return m_nQuality; }

private:
    void DropShaders();
    // The set-up's value sets under its name, bound at the first asking, with its own start values where the tree
    // lacks a value. A pair's values at a quality start as the quality defaults make them, or, planting, as planting
    // makes those still missing.
    GrassSurfaceValues& OwnSurfaceValues(const GeomObject* surface);
    GrassSampleValues& OwnSampleValues(const GeomObject* surface, const GeomObject* sample);
    GrassLayerValues& OwnLayerValues(int quality, const std::string& pair, bool planting);
    // Every name the drawing values' bindings are held under, which the destructor drops.
    std::vector<std::string> BoundNames() const;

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
    // The frame's drawing order, kept so that no frame allocates it.
    std::vector<GrassArea*> m_DrawOrder;
    std::map<const GeomObject*, std::unique_ptr<SurfaceCacheEntry>> m_SurfaceCache;

    FogParameters m_Fog;
    FogParameters m_VolumeFog;
    IDirect3DVertexShader9* m_pVertexShader = nullptr;
    IDirect3DVertexShader9* m_pProjShadowsVertexShader = nullptr;
    bool m_bVertexShaderFailed = false;
    bool m_bProjShadowsVertexShaderFailed = false;
    IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;

    std::string m_TuningPrefix = "Ambient.Grass";
    TuningControl* m_pTuning = nullptr;
    int m_nQuality = 0;
    std::string m_Name;
    std::vector<GeomObject*> m_Surfaces;
    std::vector<GeomObject*> m_Samples;
    TuningControl::CSetsByKey<GrassSurfaceValues> m_OwnSurfaceValues;
    TuningControl::CSetsByKey<GrassSampleValues> m_OwnSampleValues;
    TuningControl::CSetsByKey<GrassLayerValues> m_OwnLayerValues;
};
