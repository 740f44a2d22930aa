// The ray fan round the sun: its set-up from the scene, its turn and per-piece length each frame, its draw.
#include "SunRays/SunRay.h"

#include "Graphics/ResourceManager.h"
#include "Scene/GeomObject.h"
#include "Scene/Object.h"
#include "Scene/PerlinNoise.h"
#include "Scene/Scene.h"
#include "Utils/FormatString.h"
#include "Utils/NumericUtils.h"
#include "Utils/TuningControl/TuningControl.h"
#include "Utils/VectorMath.h"

#include <cmath>
#include <cstdlib>

namespace {

float Radians(float degrees)
{
    return degrees * D3DX_PI / 180.0f;
}

} // namespace

SunRay::SunRay() : m_fAngle(RandomFraction() * 100.0f)
{
    D3DXMatrixIdentity(&m_Base);
}

SunRay::~SunRay() = default;

void SunRay::CreateRayMeshes(Scene* scene)
{
    m_nRayIndex = 1;
    if (!scene) return;
    Object* dummy = scene->GetObject(FormatString("Dummy_Sunray%02i", m_nRayIndex), Object::Any);
    if (!dummy) return;
    m_pDummy = dummy;
    m_Base = dummy->GetLocalMatrix();
    for (int j = 1;; ++j) {
        GeomObject* piece = scene->GetGeomObject(FormatString("Sunray%02i_%02i", m_nRayIndex, j));
        if (!piece) break;
        scene->RemoveObject(piece);
        m_Pieces.push_back(SunRayPiece {piece, piece->GetLocalMatrix()});
    }
}

void SunRay::RegisterTuningValues(TuningControl* tuning)
{
    if (!tuning) return;
    const SunRayFanValues& values = m_Values.For(*tuning, std::to_string(m_nRayIndex));
    m_fRotationSpeed = Radians(values.rotationSpeed.Get());
    m_fMinScale = values.minScale.Get();
    m_fMinScaleAngle = Radians(values.minScaleAngle.Get());
    m_fScaleArcLength = Radians(values.scaleArcLength.Get());
    m_fMinScaleArcLength = Radians(values.minScaleArcLength.Get());
    // The ramp between the two arcs must keep a width, or the length would divide by zero.
    if (m_fMinScaleArcLength >= m_fScaleArcLength) m_fMinScaleArcLength = m_fScaleArcLength - 0.001f;
    m_fNoiseFreq = values.noiseFrequency.Get();
    m_fNoiseScale = values.noiseScale.Get();
    m_fNoiseStrength = values.noiseStrength.Get();
}

float SunRay::ScaleForHeading(float heading) const
{
    float g = std::fabs(heading - m_fMinScaleAngle);
    if (g > D3DX_PI) g = kTwoPi - g;
    const float halfArc = m_fScaleArcLength / 2.0f;
    if (g >= halfArc) return 1.0f;
    const float l = m_fMinScaleArcLength / 2.0f;
    if (g < l) return m_fMinScale;
    return m_fMinScale + (g - l) / (halfArc - l) * (1.0f - m_fMinScale);
}

void SunRay::Update(float dt)
{
    // Without its dummy the fan has nothing to turn.
    if (!m_pDummy) return;
    m_fElapsed += dt;
    // Kept within one turn so that a long run loses no precision.
    m_fAngle = std::fmod(m_fAngle + dt * m_fRotationSpeed, kTwoPi);

    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, m_fAngle);
    m_pDummy->SetLocalMatrix(turn * m_Base);
    // A static object's world matrix is never rebuilt: the turning dummy and its pieces lose the mark (and their
    // place in the static octree).
    if (m_pDummy->IsStatic()) m_pDummy->Invalidate();
    D3DXMATRIX parentWorld;
    if (m_pDummy->GetParent())
        parentWorld = m_pDummy->GetParent()->GetWorldMatrix();
    else
        D3DXMatrixIdentity(&parentWorld);
    m_pDummy->UpdateWorldMatrix(parentWorld);
    m_pDummy->UpdateHierarchy();

    const NoiseDisplacement noise {m_fNoiseFreq, m_fNoiseScale, m_fNoiseStrength, 0.0f, 0.0f};
    for (SunRayPiece& piece : m_Pieces) {
        const D3DXMATRIX m = m_pDummy->GetWorldMatrix() * piece.base;
        const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
        D3DXVECTOR3 h;
        D3DXVec3TransformNormal(&h, &z, &m);
        // A scaled piece has a longer axis: the heading needs the unit direction (acos takes -1 to 1 only).
        if (D3DXVec3LengthSq(&h) > 0.0f) D3DXVec3Normalize(&h, &h);
        const float c = std::acos(std::fmax(-1.0f, std::fmin(1.0f, h.x)));
        const float heading = h.z > 0.0f ? c : kTwoPi - c;
        D3DXVECTOR3 displaced;
        DisplaceByNoise(&displaced, D3DXVECTOR3(0.0f, heading, heading), m_fElapsed, noise);
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, 1.0f, 1.0f, ScaleForHeading(heading) + displaced.x);
        piece.pObject->SetLocalMatrix(scale * piece.base);
    }
    m_pDummy->UpdateHierarchy();
}

void SunRay::Render()
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    if (!device || m_Pieces.empty()) return;
    cache->PushStates();
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    for (SunRayPiece& piece : m_Pieces) piece.pObject->RenderMesh(device, 0);
    cache->PopStates();
}
