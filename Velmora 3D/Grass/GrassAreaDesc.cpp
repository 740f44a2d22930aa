// The grass area description: clamps, the rules an area needs before it is
// generated, and the density picture read through one lock.
#include "Grass/GrassAreaDesc.h"

#include <d3dx9.h>

#include <algorithm>
#include <vector>

#include "Graphics/ResourceManager.h"
#include "Graphics/TexMap/TexelAccess.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"
#include "Utils/Storage/MainStorage.h"

// Holds the settings of one grass area, forced into range, and one counted reference to its
// density picture. Construction loads the picture at once but ignores a failure, so Validate tries
// again and is where a bad description is refused. Texels are read between LockHeightMap and
// UnlockHeightMap: the lock validates first, then keeps the level surface, its description and the
// locked rectangle for SampleHeightMap. Loading, assigning, releasing and destroying all end a
// lock first, because the locked memory belongs to the texture being given up.
GrassAreaDesc::GrassAreaDesc(GeomObject* sample_, GeomObject* surfaceObject_, const std::string& heightMapName_,
        int widthCells_, int heightCells_, float grassesPerCell_, int widthSubAreas_, int heightSubAreas_,
        int minHeight_, float totalScale_, float maxScaleDelta_)
    : sample(sample_), surfaceObject(surfaceObject_), heightCells(heightCells_), widthCells(widthCells_),
      grassesPerCell(grassesPerCell_), heightSubAreas(std::max(1, heightSubAreas_)),
      widthSubAreas(std::max(1, widthSubAreas_)), minHeight(std::min(255, std::max(0, minHeight_))),
      totalScale(std::max(0.0f, totalScale_)), maxScaleDelta(std::min(1.0f, std::max(0.0f, maxScaleDelta_))),
      heightMapName(heightMapName_)
{
    LoadHeightMap();
}

GrassAreaDesc::GrassAreaDesc(const GrassAreaDesc& source)
    : sample(source.sample), surfaceObject(source.surfaceObject), surface(source.surface),
      heightCells(source.heightCells), widthCells(source.widthCells), grassesPerCell(source.grassesPerCell),
      heightSubAreas(source.heightSubAreas), widthSubAreas(source.widthSubAreas), minHeight(source.minHeight),
      totalScale(source.totalScale), maxScaleDelta(source.maxScaleDelta), heightMapName(source.heightMapName),
      m_pHeightMap(source.m_pHeightMap)
{
    // Both descriptions now point at one texture and each destructor releases it once, so the copy
    // needs a count of its own.
    if (m_pHeightMap) m_pHeightMap->AddRef();
}

GrassAreaDesc& GrassAreaDesc::operator=(const GrassAreaDesc& source)
{
    // Assigning an object to itself must not go on, as the next step would end a lock that is
    // still in use.
    if (this == &source) return *this;
    UnlockHeightMap();
    // This count belongs to the pointer copied at the end; the release after it gives up only the
    // picture held until now.
    if (source.m_pHeightMap) source.m_pHeightMap->AddRef();
    ReleaseHeightMap();
    sample = source.sample;
    surfaceObject = source.surfaceObject;
    surface = source.surface;
    heightCells = source.heightCells;
    widthCells = source.widthCells;
    grassesPerCell = source.grassesPerCell;
    heightSubAreas = source.heightSubAreas;
    widthSubAreas = source.widthSubAreas;
    minHeight = source.minHeight;
    totalScale = source.totalScale;
    maxScaleDelta = source.maxScaleDelta;
    heightMapName = source.heightMapName;
    m_pHeightMap = source.m_pHeightMap;
    return *this;
}

GrassAreaDesc::~GrassAreaDesc()
{
    UnlockHeightMap();
    ReleaseHeightMap();
}

// The first failure wins, and the picture is loaded only once the cheaper checks have passed. The
// constructor does not raise cell counts, so 0 cells are refused here. The fields are public and
// may change after construction, which is why ranges the constructor already enforced are tested
// again. The negated comparison on grasses per cell also refuses NaN.
bool GrassAreaDesc::Validate()
{
    const char* problem = nullptr;
    if (!sample)
        problem = "Error while generating grass. Grass instance is NULL.\n";
    else if (!surfaceObject)
        problem = "Error while generating grass. Grass surface is NULL.\n";
    else if (heightCells <= 0)
        problem = "Error while generating grass. Surface height cells must be > 0. \n";
    else if (widthCells <= 0)
        problem = "Error while generating grass. Surface width cells must be > 0. \n";
    else if (!(grassesPerCell > 0.0f))
        problem = "Error while generating grass. Grasses per cell must be > 0. \n";
    else if (!m_pHeightMap && !LoadHeightMap())
        problem = "Error while generating grass. Failed to load height map. \n";
    else if (widthSubAreas <= 0)
        problem = "Error while generating grass. Width sub areas must be greater than 0. \n";
    else if (heightSubAreas <= 0)
        problem = "Error while generating grass. Height sub areas must be greater than 0. \n";
    else if (minHeight < 0 || minHeight > 255)
        problem = "Error while generating grass. Grass min height must be in range [0..255].\n";
    if (!problem) return true;
    LogPrintf(&MainLog, "%s", problem);
    return false;
}

bool GrassAreaDesc::LoadHeightMap()
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(heightMapName.c_str());
    if (!file) {
        LogPrintf(&MainLog, "Error while generating grass. Failed to open file for height map \"%s\"\n",
                heightMapName.c_str());
        return false;
    }
    std::vector<uint8_t> bytes(file->GetSize());
    const bool read = bytes.empty() || file->Read(bytes.data(), uint32_t(bytes.size()));
    // Closed before any result is tested, so the returns below cannot leave the file open.
    storage->CloseFile(file);
    IDirect3DDevice9* device = CResourceManager::Instance()->GetDevice();
    if (!read || bytes.empty() || !device) return false;

    IDirect3DTexture9* texture = nullptr;
    // One level in system memory, converted to a 32-bit format, so that the CPU can lock and read
    // it whatever format the file had.
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, D3DX_FILTER_TRIANGLE, D3DX_FILTER_TRIANGLE, 0,
                nullptr, nullptr, &texture)))
        return false;
    // The old picture goes only after the new one exists: a failed reload leaves the earlier
    // texture and its lock untouched.
    UnlockHeightMap();
    ReleaseHeightMap();
    m_pHeightMap = texture;
    return true;
}

bool GrassAreaDesc::LockHeightMap()
{
    // Locks are not counted. A second call succeeds without locking again, and the first unlock
    // ends the lock for every user.
    if (m_bLocked) return true;
    // Validate also guarantees a loaded texture, which the next call dereferences.
    if (!Validate()) return false;
    if (FAILED(m_pHeightMap->GetSurfaceLevel(0, &m_pLevel)) || FAILED(m_pLevel->GetDesc(&m_LevelDesc))
            || FAILED(m_pLevel->LockRect(&m_LockedRect, nullptr, 0))) {
        SafeRelease(m_pLevel);
        return false;
    }
    m_bLocked = true;
    return true;
}

void GrassAreaDesc::UnlockHeightMap()
{
    if (!m_bLocked) return;
    m_pLevel->UnlockRect();
    SafeRelease(m_pLevel);
    m_bLocked = false;
}

void GrassAreaDesc::ReleaseHeightMap()
{
    UnlockHeightMap();
    SafeRelease(m_pHeightMap);
}

// Maps 0..1 onto whole texels and holds the upper edge inside the level: with a width of 256, u =
// 0.5 gives column 128, while u = 1 gives 256, which is lowered to 255. An unlocked or empty level
// reads as 1, a texel that cannot be read as 0.
float GrassAreaDesc::SampleHeightMap(float u, float v) const
{
    if (!m_bLocked || m_LevelDesc.Width == 0 || m_LevelDesc.Height == 0) return 1.0f;
    // Negative or NaN coordinates would index outside the level: take the first texel.
    const unsigned column = u > 0.0f
            ? std::min(unsigned(float(m_LevelDesc.Width) * std::min(u, 1.0f)), unsigned(m_LevelDesc.Width - 1))
            : 0u;
    const unsigned row = v > 0.0f
            ? std::min(unsigned(float(m_LevelDesc.Height) * std::min(v, 1.0f)), unsigned(m_LevelDesc.Height - 1))
            : 0u;
    // Rows are stepped by the pitch, in bytes, since a locked row may be longer than its texels.
    const uint8_t* rowBytes = static_cast<const uint8_t*>(m_LockedRect.pBits) + size_t(row) * m_LockedRect.Pitch;
    TexelColour colour = {0, 0, 0, 0};
    if (!ReadTexel(rowBytes, m_LevelDesc.Format, column, colour)) return 0.0f;
    return colour.r;
}
