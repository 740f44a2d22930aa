// The textures one scene loaded, shared between its materials: a texture used
// by many maps is created once. The cache owns them and gives them back (off
// the device-memory counters too) when it is destroyed with its scene.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Graphics/TexMap/TexMapLimits.h"
#include "Utils/LoadBudget.h"

// The names and identities of the images that failed while one file loads, shared with the workers that read its
// pictures: a worker does not read a file already refused under another spelling.
class FailedImages {
public:
    void Add(const std::string& name)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_names.insert(name);
    }
    bool Has(const std::string& name) const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_names.count(name) != 0;
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_names.clear();
    }

private:
    mutable std::mutex m_lock;
    std::set<std::string> m_names;
};

class SceneTextureCache {
public:
    // The device is the one the scene was loaded for; not reference-counted.
    explicit SceneTextureCache(IDirect3DDevice9* device) : m_pDevice(device) { }
    ~SceneTextureCache();
    SceneTextureCache(const SceneTextureCache&) = delete;
    SceneTextureCache& operator=(const SceneTextureCache&) = delete;

    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

    // Null when (key, map id) was not loaded yet.
    IDirect3DBaseTexture9* Find(const std::string& key, int mapId) const;
    // Takes over the creation reference of a texture the loader made and
    // counted as loaded, and returns the texture the cache now holds: an
    // existing entry is kept and the new texture released.
    IDirect3DBaseTexture9* Insert(const std::string& key, int mapId, IDirect3DBaseTexture9* texture);
    // Stores a texture the loader made under (key, map id), taking over its
    // reference. A different texture stored there before stays alive until
    // Clear: maps that were given it may still draw with it.
    void Replace(const std::string& key, int mapId, IDirect3DBaseTexture9* texture);
    size_t GetCount() const { return m_textures.size(); }

    // A scene file starts loading: its textures get the whole texture budget and are charged against the file's
    // loading budget as well (when one is given), and no image has failed yet.
    void StartFile(CLoadBudget* fileBudget);
    // The file is loaded: nothing more is charged to its budget, and the images that failed are forgotten.
    void EndFile() { StartFile(nullptr); }
    // Takes bytes off the file's budgets; false (nothing more taken) when they are more than is left.
    bool ChargeTextureBytes(uint64_t bytes);
    // An image that failed while the file loads (missing, unreadable, refused, not decoded, over the budget) is
    // remembered by name, and a storage file also by its identity (the same file under another spelling), and not
    // read again for another map of the file.
    void RememberFailedImage(const std::string& name) { m_failedImages->Add(name); }
    bool HasImageFailed(const std::string& name) const { return m_failedImages->Has(name); }
    // The same record, for a worker that may outlive the cache.
    std::shared_ptr<const FailedImages> GetFailedImages() const { return m_failedImages; }

    // Releases every texture now.
    void Clear();

private:
    IDirect3DDevice9* m_pDevice;
    std::map<std::pair<std::string, int>, IDirect3DBaseTexture9*> m_textures;
    std::vector<IDirect3DBaseTexture9*> m_replaced;
    uint64_t m_nBudgetLeft = kMaxFileTextureBytes;
    CLoadBudget* m_pFileBudget = nullptr;
    const std::shared_ptr<FailedImages> m_failedImages = std::make_shared<FailedImages>();
};
