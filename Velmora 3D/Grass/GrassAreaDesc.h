// GrassAreaDesc: the generation parameters of one grass area (the tuft and
// the ground it covers, grid and sub-area counts, density threshold and
// scales) and the density picture whose red channel says where grass grows
// and how tall.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <string>

class GeomObject;
class Surface;

class GrassAreaDesc {
public:
    // Counts below 1 become 1, the threshold is kept in 0..255, the total
    // scale at 0 or above and the scale delta in 0..1; the picture is loaded
    // at once.
    GrassAreaDesc(GeomObject* sample, GeomObject* surfaceObject, const std::string& heightMapName, int widthCells,
            int heightCells, float grassesPerCell, int widthSubAreas, int heightSubAreas, int minHeight,
            float totalScale, float maxScaleDelta);
    // A copy shares the picture (its own reference) and starts unlocked.
    GrassAreaDesc(const GrassAreaDesc& source);
    GrassAreaDesc& operator=(const GrassAreaDesc& source);
    ~GrassAreaDesc();

    // Logs the first broken rule; reloads a missing picture first.
    bool Validate();
    bool LoadHeightMap();
    bool LockHeightMap();
    void UnlockHeightMap();
    void ReleaseHeightMap();
    // The red level (0..1) of the texel under (u, v), 1 while not locked.
    float SampleHeightMap(float u, float v) const;

    bool IsLocked() const { return m_bLocked; }
    IDirect3DTexture9* GetHeightMapTexture() const { return m_pHeightMap; }

    GeomObject* sample = nullptr;
    GeomObject* surfaceObject = nullptr;
    // A ready grid; empty means the controller's cache supplies one.
    Surface* surface = nullptr;
    int heightCells = 0;
    int widthCells = 0;
    float grassesPerCell = 0.0f;
    int heightSubAreas = 1;
    int widthSubAreas = 1;
    int minHeight = 0;
    float totalScale = 0.0f;
    float maxScaleDelta = 0.0f;
    std::string heightMapName;

private:
    IDirect3DTexture9* m_pHeightMap = nullptr;
    bool m_bLocked = false;
    D3DLOCKED_RECT m_LockedRect = {};
    D3DSURFACE_DESC m_LevelDesc = {};
    IDirect3DSurface9* m_pLevel = nullptr;
};
