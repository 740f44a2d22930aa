// The grass controller's frame: areas sorted far to near and drawn, the vertex
// programs of the scene fog's mode with the failures they remember, the
// vertex declaration, and the drawing settings handed to every area.
#include "Grass/GrassController.h"

#include <d3dx9.h>

#include <algorithm>
#include <vector>

#include "DrawingUtils/DebugInfo.h"
#include "Graphics/ResourceManager.h"
#include "Grass/GrassArea.h"
#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Scene.h"
#include "Utils/DXErrorName.h"
#include "Utils/FormatString.h"
#include "Utils/Log.h"
#include "Utils/SafeRelease.h"
#include "Utils/Storage/MainStorage.h"

// Draws in two passes: the first gives each area the camera position and files it by distance, the
// second draws. No area is drawn until all are placed, since the last one made may be the
// farthest.
void GrassController::Render()
{
    Camera* camera = m_pScene ? m_pScene->GetActiveCamera() : nullptr;
    // With no scene, active camera or camera position, distances are measured from the origin and
    // the areas are still drawn.
    const D3DXVECTOR3* eye = camera ? camera->GetPosition() : nullptr;
    const D3DXVECTOR3 position = eye ? *eye : D3DXVECTOR3(0, 0, 0);
    // Far to near, equal distances in the areas' own order: an insertion into the kept order, as std::stable_sort
    // would take a buffer from the heap in every frame.
    std::vector<GrassArea*>& order = m_DrawOrder;
    // The pointers left from the last frame may belong to areas that Regenerate has since
    // destroyed, so they are dropped unread. Clearing keeps the capacity.
    order.clear();
    for (const std::unique_ptr<GrassArea>& area : m_Areas) {
        area->UpdateCamera(position);
        const float distance = area->GetDistance();
        // Walks back past nearer areas only. Distances 5, 9, 5 give 5, then 9 5, then 9 5 5 with
        // the later 5 last: the strict comparison keeps equal areas in order. The iterator is
        // taken afresh for each area because an insertion invalidates it.
        auto at = order.end();
        while (at != order.begin() && (*(at - 1))->GetDistance() < distance) --at;
        order.insert(at, area.get());
    }
    for (GrassArea* area : order) area->Render();
}

void GrassController::SetFog(const FogParameters& fog)
{
    // RenderGrass passes the fog in on every frame, so only a change of mode may drop the
    // programs; a new colour, density or range keeps them. The comparison needs the old mode,
    // hence it precedes the assignment.
    if (fog.mode != m_Fog.mode) DropShaders();
    m_Fog = fog;
}

// The failure flags go with the programs, or a file that failed in the old mode would keep the new
// mode's file from being tried.
void GrassController::DropShaders()
{
    SafeRelease(m_pVertexShader);
    SafeRelease(m_pProjShadowsVertexShader);
    RetryShaders();
}

// Clears the flags alone. A program already loaded stays in use, as the getters load only when
// they hold none.
void GrassController::RetryShaders()
{
    m_bVertexShaderFailed = false;
    m_bProjShadowsVertexShaderFailed = false;
}

const char* GrassController::GetVertexShaderName() const
{
    // Any mode other than the two exponential ones, no fog included, takes the linear program. The
    // volume fog has no say in the choice.
    switch (m_Fog.mode) {
    case D3DFOG_EXP: return "GrassFogExp.vsh";
    case D3DFOG_EXP2: return "GrassFogExp2.vsh";
    default: return "GrassFogLinear.vsh";
    }
}

const char* GrassController::GetProjShadowsVertexShaderName() const
{
    // Must branch on the same modes as GetVertexShaderName, so that both programs compute the same
    // kind of fog.
    switch (m_Fog.mode) {
    case D3DFOG_EXP: return "GrassProjShadowsFogExp.vsh";
    case D3DFOG_EXP2: return "GrassProjShadowsFogExp2.vsh";
    default: return "GrassProjShadowsFogLinear.vsh";
    }
}

// The controller keeps the reference it returns and releases it when the fog mode changes, so a
// caller should ask again rather than hold the pointer.
IDirect3DVertexShader9* GrassController::GetVertexShader()
{
    if (!m_pVertexShader && !m_bVertexShaderFailed) {
        m_pVertexShader = LoadVertexShader(GetVertexShaderName());
        m_bVertexShaderFailed = m_pVertexShader == nullptr;
    }
    return m_pVertexShader;
}

IDirect3DVertexShader9* GrassController::GetProjShadowsVertexShader()
{
    if (!m_pProjShadowsVertexShader && !m_bProjShadowsVertexShaderFailed) {
        m_pProjShadowsVertexShader = LoadVertexShader(GetProjShadowsVertexShaderName());
        m_bProjShadowsVertexShaderFailed = m_pProjShadowsVertexShader == nullptr;
    }
    return m_pProjShadowsVertexShader;
}

// The caller owns the returned program; the two getters keep it in their members.
IDirect3DVertexShader9* GrassController::LoadVertexShader(const char* fileName)
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    if (!device) return nullptr;
    const D3DCAPS9* caps = cache->GetDeviceCaps();
    // This exit and the one for a missing device write nothing to the log, yet the getters
    // remember them as failures like the others.
    if (!caps || caps->VertexShaderVersion < D3DVS_VERSION(1, 1)) return nullptr;

    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->OpenFile(fileName);
    if (!file) {
        LogPrintf(&MainLog, "Error while generating grass. Failed to open file with shader \"%s\". \n", fileName);
        return nullptr;
    }
    std::vector<char> text(file->GetSize());
    // An empty file counts as read, which lets the message below tell it from one that could not
    // be read.
    const bool read = text.empty() || file->Read(text.data(), uint32_t(text.size()));
    // Closed before anything is assembled, so no later exit has to do it.
    storage->CloseFile(file);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // E_FAIL stands in when there is no text to assemble, which brings unreadable, empty and
    // faulty files into the one error branch.
    const HRESULT assembled = read && !text.empty()
            ? D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, &errors)
            : E_FAIL;
    if (FAILED(assembled) || !code) {
        std::string message = read ? "empty file" : "the file could not be read";
        // The assembler's own text is preferred, less its closing zero byte; failing that, the
        // name of the result code. Otherwise the message set above stands.
        if (errors && errors->GetBufferSize() > 0)
            message.assign(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize() - 1);
        else if (read && !text.empty())
            message = GetDXErrorName(assembled);
        LogPrintf(&MainLog, "Error while generating grass. Failed to assemble shader from file \"%s\": %s\n", fileName,
                message.c_str());
        SafeRelease(code);
        SafeRelease(errors);
        return nullptr;
    }
    // The assembler can hand back warnings even when it succeeds.
    SafeRelease(errors);
    IDirect3DVertexShader9* shader = nullptr;
    const HRESULT created = device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
    // Released before the result is checked, so both outcomes free it; the created shader does not
    // need the buffer.
    SafeRelease(code);
    if (FAILED(created)) {
        LogPrintf(&MainLog, "Error while generating grass. Failed to create vertex shader \"%s\".\n", fileName);
        return nullptr;
    }
    return shader;
}

// Made once and kept through fog mode changes, as both programs' modes share the one vertex
// layout.
IDirect3DVertexDeclaration9* GrassController::GetVertexDeclaration()
{
    if (m_pDeclaration) return m_pDeclaration;
    IDirect3DDevice9* device = CResourceManager::Instance()->GetDevice();
    if (!device) return nullptr;
    // Two groups of three floats: the first fills bytes 0 to 11, so the second starts at 12 and a
    // vertex takes 24 bytes. The offsets must match the vertex buffers drawn with it.
    static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END(),
    };
    const HRESULT hr = device->CreateVertexDeclaration(elements, &m_pDeclaration);
    if (FAILED(hr)) {
        // Unlike the programs, a failure here is not remembered: the next call tries again and
        // logs again.
        m_pDeclaration = nullptr;
        LogPrintf(&MainLog, "FAILED to create grass vertex declaration: %s\n", GetDXErrorName(hr));
    }
    return m_pDeclaration;
}

// Like the setters below, this reaches only the areas that exist now and the controller keeps no
// copy. Areas planted later need the value handed over again, as Regenerate does by notifying the
// bindings.
void GrassController::SetWaveVector(D3DXVECTOR4 SwayWaves::*field, const D3DXVECTOR4& value)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetWaveVector(field, value);
}

void GrassController::SetWaveDistort(float x, float y, float z)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetWaveDistort(x, y, z);
}

void GrassController::SetCustomAmbient(const D3DXVECTOR4& value)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetCustomAmbient(value);
}

void GrassController::SetMaxDrawDistance(float distance)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetMaxDrawDistance(distance);
}

void GrassController::SetUseFrustumCulling(bool use)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetFrustumCulling(use);
}

void GrassController::SetUseProjectionShadows(bool use)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetUseProjectionShadows(use);
}

void GrassController::SetUseDoublePassRendering(bool use)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetDoublePass(use);
}

// Overrides the soft grass that PlantPair set for each pair.
void GrassController::SetSoftGrass(bool soft)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SetSoftGrass(soft);
}

// Works inside the areas; the order between them is left to Render.
void GrassController::SortTriangles(const D3DXVECTOR3& eye, bool farFirst)
{
    for (const std::unique_ptr<GrassArea>& area : m_Areas) area->SortSubAreaTriangles(eye, farFirst);
}

void GrassController::DrawDebug()
{
    CDebugInfo* debug = CDebugInfo::Instance();
    const D3DXCOLOR white(1.0f, 1.0f, 1.0f, 1.0f);
    for (size_t i = 0; i < m_Areas.size(); ++i) {
        GrassArea* area = m_Areas[i].get();
        area->DrawDebug();
        // One line per area, 20 units apart: the first at 100, the fourth at 160. The index
        // follows the order of making, not of drawing, so an area's line stays put while the
        // camera moves.
        debug->AddText(400, unsigned(100 + 20 * i),
                FormatString(
                        "%s Rendered sub areas: %d", area->GetSurfaceName().c_str(), area->GetRenderedSubAreaCount()),
                white, false);
    }
}
