// The vertex-noise modifier: rest data from the meshes' first-seen shape and
// the per-frame displacement written into their vertex ranges.
#include "Scene/MaxNoiseModifier.h"

#include <cmath>
#include <cstring>

#include "Scene/Camera.h"
#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/PerlinNoise.h"

namespace {

// Moves the vertices of a geometry object's meshes by Perlin noise that changes over time. Capture
// keeps the positions each mesh had when first seen, Prepare turns them into rest data with
// optional weights, and Apply writes rest position plus displacement into the vertex ranges. Since
// each update starts from the rest data, displacements do not add up. m_bPrepared links the parts:
// setters that clear it make the next Apply run Prepare again.
const float kEpsilon = 1.1920929e-7f;

} // namespace

MaxNoiseModifier::MaxNoiseModifier() : m_Timer(1.0f, 0.0f, GetGlobalTimer()) { }

const std::string& MaxNoiseModifier::GetName() const
{
    static const std::string Name = "Undefined";
    return Name;
}

// The weights are worked out in Prepare, so a change here must have the rest data rebuilt.
void MaxNoiseModifier::SetWeighted(bool weighted)
{
    m_bWeighted = weighted;
    m_bPrepared = false;
}

void MaxNoiseModifier::SetTimeOffset(float offset)
{
    m_fTimeOffset = offset;
    m_bPrepared = false;
}

// Scale, speed and amplitude are read on each Apply and need no new rest data, so changing them
// alone leaves m_bPrepared as it is.
void MaxNoiseModifier::SetParameters(
        float spatialScale, float speed, float timeOffset, const D3DXVECTOR3& amplitude, bool weighted)
{
    if (timeOffset != m_fTimeOffset || weighted != m_bWeighted) m_bPrepared = false;
    m_fSpatialScale = spatialScale;
    m_fSpeed = speed;
    m_fTimeOffset = timeOffset;
    m_Amplitude = amplitude;
    m_bWeighted = weighted;
}

void MaxNoiseModifier::SetDistanceFade(bool enabled, float nearDistance, float farDistance)
{
    m_bDistanceFade = enabled;
    m_fFadeNear = nearDistance;
    m_fFadeFar = farDistance;
}

void MaxNoiseModifier::SetDrift(const D3DXVECTOR3& direction, float speed)
{
    m_DriftDirection = direction;
    m_fDriftSpeed = speed;
}

// Returns 0 for indices out of range, and also for vertices of an unweighted modifier, which Apply
// nevertheless moves in full.
float MaxNoiseModifier::GetRestWeight(size_t mesh, size_t vertex) const
{
    if (mesh >= m_Rest.size() || vertex >= m_Rest[mesh].size()) return 0.0f;
    return m_Rest[mesh][vertex].weight;
}

const std::vector<D3DXVECTOR3>& MaxNoiseModifier::Capture(Mesh* mesh)
{
    // A known mesh gets its first positions back. Reading the range again would take vertices
    // already displaced by Apply as the rest shape.
    for (const CapturedMesh& captured : m_Captured)
        if (captured.mesh == mesh) return captured.positions;

    // The noise rewrites the vertices every frame: the range must allow it.
    mesh->SetVertexBufferUsage(mesh->GetVertexBufferUsage() | D3DUSAGE_DYNAMIC);
    CapturedMesh captured = {mesh, {}};
    if (CManagedVertexBuffer* range = mesh->GetVertexRange()) {
        const uint8_t* data = static_cast<const uint8_t*>(range->Lock(false));
        const UINT stride = range->GetStride();
        const UINT count = range->GetElementCount();
        // The position is read from the start of each vertex, so a shorter stride cannot hold one.
        // The mesh is then remembered with no positions and is not read again.
        if (data && stride >= sizeof(D3DXVECTOR3)) {
            captured.positions.resize(count);
            for (UINT i = 0; i < count; ++i)
                std::memcpy(&captured.positions[i], data + size_t(i) * stride, sizeof(D3DXVECTOR3));
        }
    }
    m_Captured.push_back(captured);
    // The reference points into m_Captured, so Prepare finishes with it before it captures the
    // next mesh.
    return m_Captured.back().positions;
}

void MaxNoiseModifier::Prepare(Object* object)
{
    m_bPrepared = true;
    m_Rest.clear();
    if (!object || object->GetType() != Object::GeomObjectType) return;
    GeomObject* geom = static_cast<GeomObject*>(object);
    for (unsigned m = 0; m < geom->GetMeshCount(); ++m) {
        std::vector<RestVertex> rest;
        if (Mesh* mesh = geom->GetMesh(m)) {
            const std::vector<D3DXVECTOR3>& positions = Capture(mesh);
            rest.reserve(positions.size());
            float largest = 0.0f;
            for (const D3DXVECTOR3& p : positions) {
                RestVertex r = {p.x, p.y, p.z, 0.0f, 0.0f};
                if (m_bWeighted) {
                    r.distance = D3DXVec3Length(&p);
                    largest = std::max(largest, r.distance);
                }
                rest.push_back(r);
            }
            // Vertices all at the origin have no distance to weigh: none moves.
            if (m_bWeighted && largest > 0.0f) {
                for (RestVertex& r : rest) {
                    // Squaring holds vertices near the origin back more strongly: distances 1, 2
                    // and 4 give weights 0.0625, 0.25 and 1.
                    const float ratio = r.distance / largest;
                    r.weight = ratio * ratio;
                }
            }
        }
        // A null mesh adds an empty entry too, which keeps the index in m_Rest equal to the mesh
        // index.
        m_Rest.push_back(std::move(rest));
    }
}

void MaxNoiseModifier::Apply(Object* object)
{
    if (!object || object->GetType() != Object::GeomObjectType) return;
    GeomObject* geom = static_cast<GeomObject*>(object);
    if (!m_bPrepared) Prepare(object);

    const float now = float(m_Timer.GetTime());
    // A second call at the same timer time does nothing, so noise and drift do not advance twice.
    if (std::fabs(m_fLastTime - now) < kEpsilon) return;
    // Advanced before the distance test, so the noise time runs on while the object is too far
    // away to be updated.
    m_fNoiseTime += float(m_Timer.GetFrameTime()) * m_fSpeed;
    m_fLastTime = now;

    float attenuation = 1.0f;
    if (m_bDistanceFade) {
        Camera* camera = Object::GetCurrentCamera();
        if (!camera) return;
        const D3DXVECTOR3 toCamera = *camera->GetPosition() - *object->GetPosition();
        const float d = D3DXVec3Length(&toCamera);
        if (d > m_fFadeNear) {
            // Beyond the far distance nothing is written, and the vertices keep the positions of
            // the last update.
            if (d >= m_fFadeFar) return;
            // Here the distance lies strictly between near and far, so the divisor is above zero.
            // With near 10, far 30 and a distance of 25, the factor is 5 / 20 = 0.25.
            attenuation = (m_fFadeFar - d) / (m_fFadeFar - m_fFadeNear);
        }
    }
    // The offset grows once per update that gets this far and is not scaled by frame time, so the
    // drift speed is a step per update.
    m_DriftOffset += m_DriftDirection * m_fDriftSpeed;

    const float t = m_fNoiseTime + m_fTimeOffset;
    // Meshes added since Prepare have no rest data and are left alone.
    const unsigned meshCount = std::min<unsigned>(geom->GetMeshCount(), unsigned(m_Rest.size()));
    for (unsigned m = 0; m < meshCount; ++m) {
        Mesh* mesh = geom->GetMesh(m);
        CManagedVertexBuffer* range = mesh ? mesh->GetVertexRange() : nullptr;
        if (!range) continue;
        uint8_t* data = static_cast<uint8_t*>(range->Lock(true));
        const UINT stride = range->GetStride();
        // A range rebuilt smaller since the rest data were taken is written only as far as it goes.
        const size_t count = std::min<size_t>(m_Rest[m].size(), range->GetElementCount());
        if (!data || stride < sizeof(D3DXVECTOR3)) continue;
        for (size_t i = 0; i < count; ++i) {
            const RestVertex& r = m_Rest[m][i];
            // Scale and drift change only where the noise is sampled; the displacement is added to
            // the unscaled rest position.
            const D3DXVECTOR3 q = D3DXVECTOR3(r.x, r.y, r.z) * m_fSpatialScale + m_DriftOffset;
            const float scale = (m_bWeighted ? r.weight : 1.0f) * attenuation;
            // Each axis samples the noise with the other two coordinates and the time, so a
            // vertex's shift along x does not depend on its own x, apart from the weight.
            const D3DXVECTOR3 moved(r.x + PerlinNoise(q.y, q.z, t) * m_Amplitude.x * scale,
                    r.y + PerlinNoise(q.x, q.z, t) * m_Amplitude.y * scale,
                    r.z + PerlinNoise(q.x, q.y, t) * m_Amplitude.z * scale);
            // Only the position at the start of the vertex is written, not the fields after it.
            std::memcpy(data + i * stride, &moved, sizeof(moved));
        }
    }
}
