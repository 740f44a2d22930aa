// The state side of CResourceManager: render, texture-stage and sampler state
// caches with their change levels, and the device caps.
#include "Graphics/ResourceManager.h"

#include "Graphics/DeviceStateDefaults.h"

#include "Utils/StartupGlobals.h"

#include <cstring>

namespace {

// State setters compare a value with the wanted-state cache, note the old value in the current
// push level, store the new one and hand the cell to a Change method. That method sends it at
// once, or only marks it while the cache owns the device. ApplyStates later sends the marked cells
// that differ from a second copy, which mirrors what the device holds. PopStates writes the noted
// values back by the same route. SetDevice must come first, since it fills both copies from the
// device and the setters do nothing without one.
D3DCAPS9 g_DeviceCaps;

// Built after the core services' process-wide objects, so deleted before the log.
CStartupSingleton<CResourceManager> g_ResourceManagerSlot __attribute__((init_priority(kStartupOrderCore + 3)));

} // namespace

CResourceManager* CResourceManager::Instance()
{
    return g_ResourceManagerSlot.GetOrCreate([] { return new CResourceManager(); });
}

CResourceManager* CResourceManager::Existing()
{
    // Unlike Instance, this gives the slot no means of building a manager.
    return g_ResourceManagerSlot.Get();
}

CResourceManager::CResourceManager()
{
    // Zeros are placeholders until SetDevice loads real values; the getters return them until
    // then.
    std::memset(m_renderStates, 0, sizeof(m_renderStates));
    std::memset(m_stageStates, 0, sizeof(m_stageStates));
    std::memset(m_samplerStates, 0, sizeof(m_samplerStates));
    std::memset(m_deviceRenderStates, 0, sizeof(m_deviceRenderStates));
    std::memset(m_deviceStageStates, 0, sizeof(m_deviceStageStates));
    std::memset(m_deviceSamplerStates, 0, sizeof(m_deviceSamplerStates));
    for (D3DXMATRIX& m : m_transforms) m = D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ForgetBindings();
    std::memset(m_lights, 0, sizeof(m_lights));
    m_worldClipPlane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
    m_clipSpacePlane = D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f);
}

CResourceManager::~CResourceManager() = default;

void CResourceManager::SetDevice(IDirect3DDevice9* device)
{
    m_pDevice = device;
    // A new or reset device holds its own defaults, which the bindings do not assume.
    ForgetBindings();
    // Must follow the pointer assignment, as it reads through m_pDevice. Push levels stay open
    // across a reset, so a later PopStates still restores values noted before it.
    if (m_pDevice) LoadInitialStates();
}

// The result points to one shared structure that the next call overwrites. Without a device it is
// all zeros, so every capability reads as absent.
const D3DCAPS9* CResourceManager::GetDeviceCaps()
{
    if (m_pDevice)
        m_pDevice->GetDeviceCaps(&g_DeviceCaps);
    else
        std::memset(&g_DeviceCaps, 0, sizeof(g_DeviceCaps));
    return &g_DeviceCaps;
}

// The cache must match the device exactly, or a later set to the value the
// device really holds would be dropped as redundant. So every state the device
// defines is read back; the documented default stands in where the device
// cannot answer (a pure device fails every Get call).
void CResourceManager::LoadInitialStates()
{
    size_t count = 0;
    const DeviceStateDefault* render = GetRenderStateDefaults(&count);
    for (size_t i = 0; i < count; ++i) {
        DWORD value = render[i].value;
        // The default is assigned again after a failure because the failed call may have written
        // to value.
        if (FAILED(m_pDevice->GetRenderState(D3DRENDERSTATETYPE(render[i].type), &value))) value = render[i].value;
        m_renderStates[render[i].type] = value;
    }

    const DeviceStateDefault* stage = GetTextureStageStateDefaults(&count);
    for (DWORD s = 0; s < StageCount; ++s) {
        for (size_t i = 0; i < count; ++i) {
            const D3DTEXTURESTAGESTATETYPE type = D3DTEXTURESTAGESTATETYPE(stage[i].type);
            // Stage defaults depend on the stage: D3DTSS_COLOROP starts as modulate on stage 0 and
            // as disable on the others. The table is therefore used here only for its list of
            // types.
            const DWORD fallback = GetTextureStageStateDefault(s, type);
            DWORD value = fallback;
            if (FAILED(m_pDevice->GetTextureStageState(s, type, &value))) value = fallback;
            m_stageStates[s * StageStateCount + type] = value;
        }
    }

    const DeviceStateDefault* sampler = GetSamplerStateDefaults(&count);
    for (DWORD s = 0; s < SamplerCount; ++s) {
        for (size_t i = 0; i < count; ++i) {
            DWORD value = sampler[i].value;
            if (FAILED(m_pDevice->GetSamplerState(s, D3DSAMPLERSTATETYPE(sampler[i].type), &value)))
                value = sampler[i].value;
            m_samplerStates[s * SamplerStateCount + sampler[i].type] = value;
        }
    }
    // The device holds what was just read; nothing waits for it. Cells the
    // device does not define keep their last value on both sides.
    std::memcpy(m_deviceRenderStates, m_renderStates, sizeof(m_renderStates));
    std::memcpy(m_deviceStageStates, m_stageStates, sizeof(m_stageStates));
    std::memcpy(m_deviceSamplerStates, m_samplerStates, sizeof(m_samplerStates));
    // Changes still waiting when the device is set are dropped, not sent: their wanted values have
    // just been overwritten by what was read.
    m_pendingRender.Clear();
    m_pendingStage.Clear();
    m_pendingSampler.Clear();
}

void CResourceManager::SetRedundantStatesPassed(bool passed)
{
    m_bPassRedundantStates = passed;
    // Passing false does not give ownership back; that takes a separate SetDeviceOwned(true).
    if (passed) SetDeviceOwned(false);
}

void CResourceManager::SetDeviceOwned(bool owned)
{
    // Waiting changes go out before the flag turns, so code that then uses the device directly
    // finds the states that were asked for.
    ApplyStates();
    // A request for ownership is refused while redundant states are passed. The state caches are
    // not read again here, so states must go through this class even while it does not own the
    // device.
    m_bOwnsDevice = owned && !m_bPassRedundantStates;
    // Whatever was bound before may have gone to the device directly.
    if (m_bOwnsDevice) ForgetBindings();
}

// The caller must have stored the new value in m_renderStates and checked the device. On the
// immediate path the device copy is updated too, so both copies agree when ownership begins.
void CResourceManager::ChangeRenderState(DWORD cell)
{
    if (m_bOwnsDevice) {
        m_pendingRender.Mark(cell);
        return;
    }
    m_pDevice->SetRenderState(D3DRENDERSTATETYPE(cell), m_renderStates[cell]);
    m_deviceRenderStates[cell] = m_renderStates[cell];
}

void CResourceManager::ChangeStageState(DWORD cell)
{
    if (m_bOwnsDevice) {
        m_pendingStage.Mark(cell);
        return;
    }
    // The cell number packs stage and type. With 40 cells a stage, stage 2 and type 11 make cell 2
    // * 40 + 11 = 91; then 91 / 40 gives 2 and 91 % 40 gives 11.
    m_pDevice->SetTextureStageState(
            cell / StageStateCount, D3DTEXTURESTAGESTATETYPE(cell % StageStateCount), m_stageStates[cell]);
    m_deviceStageStates[cell] = m_stageStates[cell];
}

void CResourceManager::ChangeSamplerState(DWORD cell)
{
    if (m_bOwnsDevice) {
        m_pendingSampler.Mark(cell);
        return;
    }
    m_pDevice->SetSamplerState(
            cell / SamplerStateCount, D3DSAMPLERSTATETYPE(cell % SamplerStateCount), m_samplerStates[cell]);
    m_deviceSamplerStates[cell] = m_samplerStates[cell];
}

// In first-change order within each family, render states first, as the
// immediate path would have given them.
void CResourceManager::ApplyStates()
{
    if (!m_pDevice) return;
    for (unsigned i = 0; i < m_pendingRender.Count(); ++i) {
        const unsigned cell = m_pendingRender.Cell(i);
        // A state that went from 1 to 0 and back to 1 since the last flush is marked, but the
        // device still holds 1, so nothing is sent.
        if (m_deviceRenderStates[cell] == m_renderStates[cell]) continue;
        m_pDevice->SetRenderState(D3DRENDERSTATETYPE(cell), m_renderStates[cell]);
        m_deviceRenderStates[cell] = m_renderStates[cell];
    }
    m_pendingRender.Clear();
    for (unsigned i = 0; i < m_pendingStage.Count(); ++i) {
        const unsigned cell = m_pendingStage.Cell(i);
        if (m_deviceStageStates[cell] == m_stageStates[cell]) continue;
        m_pDevice->SetTextureStageState(
                cell / StageStateCount, D3DTEXTURESTAGESTATETYPE(cell % StageStateCount), m_stageStates[cell]);
        m_deviceStageStates[cell] = m_stageStates[cell];
    }
    m_pendingStage.Clear();
    for (unsigned i = 0; i < m_pendingSampler.Count(); ++i) {
        const unsigned cell = m_pendingSampler.Cell(i);
        if (m_deviceSamplerStates[cell] == m_samplerStates[cell]) continue;
        m_pDevice->SetSamplerState(
                cell / SamplerStateCount, D3DSAMPLERSTATETYPE(cell % SamplerStateCount), m_samplerStates[cell]);
        m_deviceSamplerStates[cell] = m_samplerStates[cell];
    }
    m_pendingSampler.Clear();
}

void CResourceManager::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    const DWORD cell = DWORD(state);
    if (cell >= RenderStateCount) return;
    if (!m_pDevice) return;
    // The comparison is with the wanted value, which may still be waiting. A repeated value is at
    // most sent again: it is not noted in the level and raises no clip-plane flag.
    if (m_renderStates[cell] == value) {
        if (m_bPassRedundantStates) m_pDevice->SetRenderState(state, value);
        return;
    }
    // Must run before the cache is overwritten, as the old value is what PopStates puts back.
    m_renderLevels.Note(m_level, cell, m_renderStates[cell]);
    m_renderStates[cell] = value;
    ChangeRenderState(cell);
    if (state == D3DRS_CLIPPLANEENABLE) {
        m_bClipPlaneChanged = true;
        m_bViewProjectionChanged = true;
        m_bDeviceHoldsWorldPlane = true;
    }
}

void CResourceManager::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // Both parts are checked separately, since a type that is too large would otherwise land in
    // the cells of the next stage.
    if (stage >= StageCount || DWORD(type) >= StageStateCount) return;
    const DWORD cell = stage * StageStateCount + type;
    if (!m_pDevice) return;
    if (m_stageStates[cell] == value) {
        if (m_bPassRedundantStates) m_pDevice->SetTextureStageState(stage, type, value);
        return;
    }
    m_stageLevels.Note(m_level, cell, m_stageStates[cell]);
    m_stageStates[cell] = value;
    ChangeStageState(cell);
}

void CResourceManager::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= SamplerCount || DWORD(type) >= SamplerStateCount) return;
    const DWORD cell = sampler * SamplerStateCount + type;
    if (!m_pDevice) return;
    if (m_samplerStates[cell] == value) {
        if (m_bPassRedundantStates) m_pDevice->SetSamplerState(sampler, type, value);
        return;
    }
    m_samplerLevels.Note(m_level, cell, m_samplerStates[cell]);
    m_samplerStates[cell] = value;
    ChangeSamplerState(cell);
}

DWORD CResourceManager::GetRenderState(D3DRENDERSTATETYPE state) const
{
    // This is the wanted value, which the device may not have yet. An out-of-range state gives 0,
    // the same as a real 0.
    return DWORD(state) < RenderStateCount ? m_renderStates[state] : 0;
}

DWORD CResourceManager::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
{
    if (stage >= StageCount || DWORD(type) >= StageStateCount) return 0;
    return m_stageStates[stage * StageStateCount + type];
}

DWORD CResourceManager::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    if (sampler >= SamplerCount || DWORD(type) >= SamplerStateCount) return 0;
    return m_samplerStates[sampler * SamplerStateCount + type];
}

void CResourceManager::PushStates()
{
    // Pushes beyond the limit are only counted, so that pops still pair up. After two extra
    // pushes, two pops just lower the count and the third restores. Changes made meanwhile belong
    // to the top level.
    if (m_level >= MaxPushDepth) {
        ++m_overflowPushes;
        return;
    }
    ++m_level;
    m_renderLevels.Open(m_level);
    m_stageLevels.Open(m_level);
    m_samplerLevels.Open(m_level);
}

// The restore bypasses the setters, so it records nothing in the level below
// and leaves the clip-plane flags alone.
void CResourceManager::PopStates()
{
    if (m_overflowPushes > 0) {
        --m_overflowPushes;
        return;
    }
    // A pop without a push does nothing.
    if (m_level == 0) return;
    // Without a device the level closes but the cached values stay as they are.
    if (!m_pDevice) {
        --m_level;
        return;
    }

    for (unsigned i = 0; i < m_renderLevels.RecordCount(m_level); ++i) {
        const auto& r = m_renderLevels.GetRecord(m_level, i);
        if (m_renderStates[r.cell] == r.previous) continue;
        m_renderStates[r.cell] = r.previous;
        // While the cache owns the device this only marks the cell, so a push, a change and a pop
        // with no draw between them send nothing for that state.
        ChangeRenderState(r.cell);
    }
    for (unsigned i = 0; i < m_stageLevels.RecordCount(m_level); ++i) {
        const auto& r = m_stageLevels.GetRecord(m_level, i);
        if (m_stageStates[r.cell] == r.previous) continue;
        m_stageStates[r.cell] = r.previous;
        ChangeStageState(r.cell);
    }
    for (unsigned i = 0; i < m_samplerLevels.RecordCount(m_level); ++i) {
        const auto& r = m_samplerLevels.GetRecord(m_level, i);
        if (m_samplerStates[r.cell] == r.previous) continue;
        m_samplerStates[r.cell] = r.previous;
        ChangeSamplerState(r.cell);
    }
    // Lowered last, because the three loops above look up their records by m_level.
    --m_level;
}
