// The scene's texture cache: lookups by (key, map id) and the release of what
// it owns.
#include "Graphics/TexMap/SceneTextureCache.h"

#include "Graphics/TexMap/TextureLoading.h"

// Holds one reference per stored texture and lends out plain pointers, which callers may use until
// Clear runs, directly or from the destructor. Map loading charges the budget before it creates a
// texture and inserts it afterwards. StartFile renews the budget and the failure record but leaves
// the stored textures alone.
SceneTextureCache::~SceneTextureCache()
{
    Clear();
}

IDirect3DBaseTexture9* SceneTextureCache::Find(const std::string& key, int mapId) const
{
    const auto found = m_textures.find(std::make_pair(key, mapId));
    return found == m_textures.end() ? nullptr : found->second;
}

IDirect3DBaseTexture9* SceneTextureCache::Insert(const std::string& key, int mapId, IDirect3DBaseTexture9* texture)
{
    if (!texture) return Find(key, mapId);
    const auto inserted = m_textures.emplace(std::make_pair(key, mapId), texture);
    // emplace leaves an existing entry untouched, so a different newcomer is surplus and its
    // reference is given back.
    if (!inserted.second && inserted.first->second != texture) ReleaseLoadedTexture(texture);
    return inserted.first->second;
}

void SceneTextureCache::Replace(const std::string& key, int mapId, IDirect3DBaseTexture9* texture)
{
    if (!texture) return;
    // A new key starts as null here, so nothing is parked in m_replaced for it.
    IDirect3DBaseTexture9*& stored = m_textures[std::make_pair(key, mapId)];
    if (stored == texture) {
        // The cache already holds a reference to it: the caller's goes.
        ReleaseLoadedTexture(texture);
        return;
    }
    if (stored) m_replaced.push_back(stored);
    stored = texture;
}

void SceneTextureCache::StartFile(CLoadBudget* fileBudget)
{
    m_nBudgetLeft = kMaxFileTextureBytes;
    m_pFileBudget = fileBudget;
    m_failedImages->Clear();
}

bool SceneTextureCache::ChargeTextureBytes(uint64_t bytes)
{
    // Compared before subtracting because the count is unsigned: with 10 left, taking 12 would
    // wrap to a huge budget, while taking exactly 10 passes.
    if (bytes > m_nBudgetLeft) return false;
    if (m_pFileBudget && !m_pFileBudget->Charge("texture", bytes)) return false;
    m_nBudgetLeft -= bytes;
    return true;
}

void SceneTextureCache::Clear()
{
    for (auto& entry : m_textures) ReleaseLoadedTexture(entry.second);
    // Emptied after the releases, so a later Clear, such as the destructor's, releases nothing
    // twice.
    m_textures.clear();
    for (IDirect3DBaseTexture9* texture : m_replaced) ReleaseLoadedTexture(texture);
    m_replaced.clear();
}
