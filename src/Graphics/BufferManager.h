#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>

#include "Graphics/DeviceObject.h"
#include "Graphics/ResourceManager.h"
#include "Utils/DXErrorName.h"
#include "Utils/Log.h"

// Pooled vertex and index buffers.
//
// A CManagedBuffer keeps one user's vertex or index data in system memory; the
// manager places many such buffers side by side in one shared Direct3D buffer
// (a pool) per format, usage and memory pool, and brings the Direct3D buffer up
// to date when a user asks for it. Because every byte also lives in system
// memory, a device reset costs the users nothing: the pools drop their Direct3D
// buffers and fill new ones on the next use.
//
// Drawing: write through Lock(true), then SetStreamSource(stream, GetBuffer(),
// GetOffset(), GetStride()) with base vertex 0, or SetIndices(GetBuffer()) with
// GetOffset() / GetStride() as the start index.

template <class TBuffer> struct BufferTraits;

template <> struct BufferTraits<IDirect3DVertexBuffer9> {
    static UINT StrideOf(DWORD fvf) { return D3DXGetFVFVertexSize(fvf); }
    static HRESULT Create(UINT size, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** out)
    {
        return CResourceManager::Instance()->CreateVertexBuffer(size, usage, fvf, pool, out);
    }
    static void Released(CResourceManager* manager, UINT size) { manager->OnVertexBufferReleased(size); }
    static const char* UpdateName()
    {
        return "CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned long,4294967295,5000>::TBufferInfo::"
               "UpdateManagedBuffers";
    }
};

template <> struct BufferTraits<IDirect3DIndexBuffer9> {
    static UINT StrideOf(D3DFORMAT format) { return format == D3DFMT_INDEX16 ? 2 : 4; }
    static HRESULT Create(UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** out)
    {
        return CResourceManager::Instance()->CreateIndexBuffer(size, usage, format, pool, out);
    }
    static void Released(CResourceManager* manager, UINT size) { manager->OnIndexBufferReleased(size); }
    static const char* UpdateName()
    {
        return "CBufferManager<struct IDirect3DIndexBuffer9 *,enum _D3DFORMAT,1000000,40000>::TBufferInfo::"
               "UpdateManagedBuffers";
    }
};

template <class TBuffer, class TFormat, unsigned MaxElements, unsigned GrowStep> class CBufferManager;

template <class TBuffer, class TFormat, unsigned MaxElements, unsigned GrowStep> class CManagedBuffer {
public:
    typedef CBufferManager<TBuffer, TFormat, MaxElements, GrowStep> Manager;
    typedef typename Manager::TBufferInfo Pool;

    ~CManagedBuffer()
    {
        // A buffer replaced by a larger one gives its Direct3D memory back now, not at the next reset.
        if (std::shared_ptr<Pool> pool = m_pool.lock()) pool->ReleaseIfUnused();
        _aligned_free(m_pData);
    }

    // The system copy. With modify set the caller may write it, and the next
    // update copies it to the device again.
    void* Lock(bool modify)
    {
        if (modify) m_bCurrent = false;
        return m_pData;
    }
    void Invalidate() { m_bCurrent = false; }
    // Brings the Direct3D buffer up to date when this buffer is not current.
    void Update()
    {
        if (m_bCurrent) return;
        if (std::shared_ptr<Pool> pool = m_pool.lock()) pool->UpdateManagedBuffers();
    }
    // Null while the pool holds no Direct3D buffer (its creation failed, or the
    // manager is gone).
    TBuffer* GetBuffer()
    {
        Update();
        return m_pBuffer;
    }
    UINT GetOffset()
    {
        Update();
        return m_offset;
    }

    bool IsCurrent() const { return m_bCurrent; }
    // False once the manager that placed the buffer is gone.
    bool IsPlaced() const { return !m_pool.expired(); }
    // Names the pool (the shared Direct3D buffer) for as long as a caller keeps it, without keeping the pool.
    std::weak_ptr<const void> GetPoolToken() const { return m_pool; }
    UINT GetSize() const { return m_size; }
    UINT GetStride() const { return m_stride; }
    UINT GetElementCount() const { return m_elementCount; }
    TFormat GetFormat() const { return m_format; }
    DWORD GetUsage() const { return m_usage; }
    D3DPOOL GetPool() const { return m_memoryPool; }
    bool HasOwnPool() const { return m_bOwnPool; }
    const std::string& GetName() const { return m_name; }

    CManagedBuffer(const CManagedBuffer&) = delete;
    CManagedBuffer& operator=(const CManagedBuffer&) = delete;

private:
    friend Manager;
    friend Pool;

    CManagedBuffer(
            UINT size, UINT stride, TFormat format, DWORD usage, D3DPOOL memoryPool, bool ownPool, const char* name)
        : m_size(size), m_stride(stride), m_elementCount(size / stride), m_format(format), m_usage(usage),
          m_memoryPool(memoryPool), m_bOwnPool(ownPool), m_name(name ? name : "")
    {
        m_pData = static_cast<BYTE*>(_aligned_malloc(size ? size : 1, 16));
        if (!m_pData) throw std::bad_alloc();
        std::memset(m_pData, 0, size);
    }

    BYTE* m_pData = nullptr;
    UINT m_size;
    UINT m_stride;
    UINT m_elementCount;
    TFormat m_format;
    DWORD m_usage;
    D3DPOOL m_memoryPool;
    bool m_bOwnPool;
    std::string m_name;
    std::weak_ptr<Pool> m_pool;
    TBuffer* m_pBuffer = nullptr; // the pool's, not owned
    UINT m_offset = 0;
    bool m_bCurrent = false;
};

template <class TBuffer, class TFormat, unsigned MaxElements, unsigned GrowStep>
class CBufferManager : public CDeviceObject {
public:
    typedef CManagedBuffer<TBuffer, TFormat, MaxElements, GrowStep> Buffer;
    typedef BufferTraits<TBuffer> Traits;

    // One shared Direct3D buffer and the managed buffers placed in it.
    struct TBufferInfo {
        UINT requiredSize = 0; // bytes of all members
        UINT bufferSize = 0;   // bytes of the Direct3D buffer, 0 without one
        DWORD usage = 0;
        D3DPOOL memoryPool = D3DPOOL_DEFAULT;
        TFormat format = TFormat();
        TBuffer* buffer = nullptr;
        UINT stride = 0;
        UINT elementCount = 0;
        std::list<std::weak_ptr<Buffer>> members;

        TBufferInfo() = default;
        TBufferInfo(const TBufferInfo&) = delete;
        TBufferInfo& operator=(const TBufferInfo&) = delete;
        ~TBufferInfo() { ReleaseBuffer(); }

        // Gives the Direct3D buffer back; the members learn that they hold none.
        void ReleaseBuffer()
        {
            if (buffer) {
                if (CResourceManager* manager = CResourceManager::Existing()) Traits::Released(manager, bufferSize);
                buffer->Release();
                buffer = nullptr;
            }
            bufferSize = 0;
            for (auto& weak : members) {
                if (std::shared_ptr<Buffer> member = weak.lock()) {
                    member->m_pBuffer = nullptr;
                    member->m_bCurrent = false;
                }
            }
        }

        // Once no member is left, the Direct3D buffer goes and the manager drops the pool.
        void ReleaseIfUnused()
        {
            for (auto& weak : members) {
                if (!weak.expired()) return;
            }
            members.clear();
            ReleaseBuffer();
            requiredSize = 0;
            elementCount = 0;
        }

        void UpdateManagedBuffers();
    };

    // Places a new zero-filled buffer of size bytes. The stride comes from the
    // format (the FVF code's vertex size, or the index size); for FVF 0 the
    // caller gives it. A buffer without a stride is rejected.
    std::shared_ptr<Buffer> CreateBuffer(
            UINT size, TFormat format, DWORD usage, D3DPOOL memoryPool, bool ownPool, const char* name, UINT stride = 0)
    {
        // Without stream offsets every vertex buffer must start at offset 0.
        CResourceManager* manager = CResourceManager::Instance();
        if (manager->GetDevice() && !(manager->GetDeviceCaps()->DevCaps2 & D3DDEVCAPS2_STREAMOFFSET)) ownPool = true;

        UINT elementStride = Traits::StrideOf(format);
        if (elementStride == 0) elementStride = stride;
        if (elementStride == 0)
            throw std::invalid_argument(
                    std::string("CBufferManager::CreateBuffer: no stride for buffer \"") + (name ? name : "") + "\"");

        std::shared_ptr<Buffer> buffer(new Buffer(size, elementStride, format, usage, memoryPool, ownPool, name));
        AllocateBuffer(buffer);
        return buffer;
    }

    void OnLostDevice() override
    {
        for (auto& pool : m_pools) pool->ReleaseBuffer();
    }

    size_t GetPoolCount() const { return m_pools.size(); }

protected:
    CBufferManager() = default;

private:
    void AllocateBuffer(const std::shared_ptr<Buffer>& buffer)
    {
        m_pools.remove_if([](const std::shared_ptr<TBufferInfo>& pool) { return pool->members.empty(); });
        if (!buffer->m_bOwnPool) {
            for (auto& pool : m_pools) {
                if (pool->format != buffer->m_format || pool->usage != buffer->m_usage
                        || pool->memoryPool != buffer->m_memoryPool || pool->stride != buffer->m_stride)
                    continue;
                if (std::uint64_t(pool->elementCount) + buffer->m_elementCount > MaxElements) continue;
                pool->requiredSize += buffer->m_size;
                pool->elementCount += buffer->m_elementCount;
                pool->members.push_back(buffer);
                buffer->m_pool = pool;
                return;
            }
        }
        std::shared_ptr<TBufferInfo> pool(new TBufferInfo());
        pool->format = buffer->m_format;
        pool->usage = buffer->m_usage;
        pool->memoryPool = buffer->m_memoryPool;
        pool->stride = buffer->m_stride;
        pool->requiredSize = buffer->m_size;
        pool->elementCount = buffer->m_elementCount;
        pool->members.push_back(buffer);
        buffer->m_pool = pool;
        m_pools.push_back(pool);
    }

    std::list<std::shared_ptr<TBufferInfo>> m_pools;
};

template <class TBuffer, class TFormat, unsigned MaxElements, unsigned GrowStep>
void CBufferManager<TBuffer, TFormat, MaxElements, GrowStep>::TBufferInfo::UpdateManagedBuffers()
{
    if (members.empty()) {
        ReleaseBuffer();
        requiredSize = 0;
        elementCount = 0;
        return;
    }

    bool recreated = false;
    if (bufferSize < requiredSize) {
        ReleaseBuffer();
        const UINT block = stride * GrowStep;
        const UINT newSize = (requiredSize / block + 1) * block;
        const HRESULT hr = Traits::Create(newSize, usage, format, memoryPool, &buffer);
        if (FAILED(hr)) {
            buffer = nullptr;
            LogPrintf(&MainLog, "FAILED to create buffer: %s (%s)\n", Traits::UpdateName(), GetDXErrorName(hr));
            return;
        }
        bufferSize = newSize;
        recreated = true;
    }
    if (!buffer) return; // only empty members: nothing to hold

    // Find the first member that needs a copy; it and every member after it
    // are copied.
    const bool dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
    auto first = members.begin();
    UINT rangeStart = 0;
    if (!recreated && !dynamic) {
        bool found = false;
        UINT running = 0;
        for (auto it = members.begin(); it != members.end() && !found; ++it) {
            std::shared_ptr<Buffer> member = it->lock();
            if (!member) {
                // A dropped member: everything behind it moves down.
                first = members.begin();
                rangeStart = 0;
                found = true;
            } else if (!member->m_pBuffer || !member->m_bCurrent) {
                first = it;
                rangeStart = running;
                found = true;
            } else {
                running += member->m_size;
            }
        }
    }

    // The lock reaches to the end of the members, since all of them from the
    // first copied one on are written.
    void* locked = nullptr;
    const UINT lockLength = requiredSize - rangeStart;
    if (FAILED(buffer->Lock(rangeStart, lockLength, &locked, dynamic ? D3DLOCK_DISCARD : 0))) return;

    bool removed = false;
    UINT running = 0;
    for (auto it = first; it != members.end();) {
        std::shared_ptr<Buffer> member = it->lock();
        if (!member) {
            it = members.erase(it);
            removed = true;
            continue;
        }
        member->m_offset = rangeStart + running;
        member->m_pBuffer = buffer;
        std::memcpy(static_cast<BYTE*>(locked) + running, member->m_pData, member->m_size);
        member->m_bCurrent = true;
        running += member->m_size;
        ++it;
    }
    buffer->Unlock();

    if (removed) {
        requiredSize = 0;
        elementCount = 0;
        for (auto& weak : members) {
            if (std::shared_ptr<Buffer> member = weak.lock()) {
                requiredSize += member->m_size;
                elementCount += member->m_elementCount;
            }
        }
    }
}

typedef CManagedBuffer<IDirect3DVertexBuffer9, DWORD, 4294967295u, 5000> CManagedVertexBuffer;
typedef CManagedBuffer<IDirect3DIndexBuffer9, D3DFORMAT, 1000000, 40000> CManagedIndexBuffer;

// The process-wide vertex buffer pools: created on first use, deleted by the
// player's clean-up (or at exit).
class CVertexBufferManager : public CBufferManager<IDirect3DVertexBuffer9, DWORD, 4294967295u, 5000> {
public:
    static CVertexBufferManager* Instance();
    static void DeleteInstance();
};

// The process-wide index buffer pools; 16- and 32-bit indices never share one.
class CIndexBufferManager : public CBufferManager<IDirect3DIndexBuffer9, D3DFORMAT, 1000000, 40000> {
public:
    static CIndexBufferManager* Instance();
    static void DeleteInstance();
};
