// The vertex-bounce modifier: rest positions and weights taken at the first
// apply, then each frame every vertex axis moves toward the end of its swing
// and turns back there with a new random reach and speed.
#include "Scene/VertexBounceModifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Scene/GeomObject.h"
#include "Scene/Mesh.h"
#include "Scene/PerlinNoise.h"
#include "Utils/NumericUtils.h"

VertexBounceModifier::VertexBounceModifier(const D3DXVECTOR3& maxAmplitude, float speedMin, float speedMax)
    : m_Timer(1.0f, 0.0f, GetGlobalTimer())
{
    const float maxima[3] = {maxAmplitude.x, maxAmplitude.y, maxAmplitude.z};
    // The smallest reach is 0, so some swings may be very short. A zero or negative maximum
    // switches the axis off.
    for (int axis = 0; axis < 3; ++axis)
        m_Axes[axis] = AxisSettings {maxima[axis] > 0.0f, 0.0f, maxima[axis], speedMin, speedMax};
}

const std::string& VertexBounceModifier::GetName() const
{
    static const std::string Name = "Undefined";
    return Name;
}

float VertexBounceModifier::GetWeight(size_t mesh, size_t vertex) const
{
    // Before the first apply m_Meshes is empty, so every query returns 0.
    if (mesh >= m_Meshes.size() || vertex >= m_Meshes[mesh].size()) return 0.0f;
    return m_Meshes[mesh][vertex].weight;
}

void VertexBounceModifier::Start(Object* object)
{
    m_bStarted = true;
    // The cast relies on Apply having checked the object's type.
    GeomObject* geom = static_cast<GeomObject*>(object);
    for (unsigned m = 0; m < geom->GetMeshCount(); ++m) {
        std::vector<BounceVertex> vertices;
        Mesh* mesh = geom->GetMesh(m);
        CManagedVertexBuffer* range = mesh ? mesh->GetVertexRange() : nullptr;
        if (range && range->GetStride() >= sizeof(D3DXVECTOR3)) {
            // The vertices are rewritten every frame: the range must allow it.
            mesh->SetVertexBufferUsage(mesh->GetVertexBufferUsage() | D3DUSAGE_DYNAMIC);
            // Fetched again after the usage change, so that nothing below depends on the earlier
            // pointer.
            range = mesh->GetVertexRange();
            const uint8_t* data = static_cast<const uint8_t*>(range->Lock(false));
            vertices.resize(range->GetElementCount());
            float largest = 0.0f;
            for (size_t i = 0; i < vertices.size(); ++i) {
                BounceVertex& v = vertices[i];
                // The position is taken from the first bytes of each vertex, whatever the stride.
                // Copying avoids any demand on alignment.
                std::memcpy(&v.rest, data + i * range->GetStride(), sizeof(D3DXVECTOR3));
                // The weight holds the plain distance until the largest is known; the loop below
                // divides it into the range 0 to 1.
                v.weight = D3DXVec3Length(&v.rest);
                largest = std::max(largest, v.weight);
                const float rest[3] = {v.rest.x, v.rest.y, v.rest.z};
                // An amplitude of 0 puts the end of the first swing at the rest position, so the
                // first apply reaches it at once, goes back to rest whatever time has passed, and
                // replaces this starting speed.
                for (int axis = 0; axis < 3; ++axis) v.axes[axis] = AxisState {rest[axis], 0.0f, 1.0f, 0};
            }
            // Vertices all at the origin have no distance to weigh: none bounces.
            for (BounceVertex& v : vertices) v.weight = largest > 0.0f ? v.weight / largest : 0.0f;
        }
        // A mesh without a usable range still adds an empty list, which keeps the indices here
        // equal to the object's mesh indices.
        m_Meshes.push_back(std::move(vertices));
    }
}

void VertexBounceModifier::Apply(Object* object)
{
    if (!object || object->GetType() != Object::GeomObjectType) return;
    // Rest positions are recorded once, from the first object given, and later calls move vertices
    // around those same positions.
    if (!m_bStarted) Start(object);
    GeomObject* geom = static_cast<GeomObject*>(object);
    // Seconds become milliseconds because the speeds are per millisecond.
    const long long now = static_cast<long long>(m_Timer.GetTime() * 1000.0);
    // Meshes added after the start have no recorded state and are left alone.
    const unsigned meshCount = std::min<unsigned>(geom->GetMeshCount(), unsigned(m_Meshes.size()));
    for (unsigned m = 0; m < meshCount; ++m) {
        Mesh* mesh = geom->GetMesh(m);
        CManagedVertexBuffer* range = mesh ? mesh->GetVertexRange() : nullptr;
        if (!range || range->GetStride() < sizeof(D3DXVECTOR3)) continue;
        uint8_t* data = static_cast<uint8_t*>(range->Lock(true));
        // A range rebuilt smaller since the rest positions were taken is written only as far as it goes.
        const size_t count = std::min<size_t>(m_Meshes[m].size(), range->GetElementCount());
        for (size_t i = 0; i < count; ++i) {
            BounceVertex& v = m_Meshes[m][i];
            const float rest[3] = {v.rest.x, v.rest.y, v.rest.z};
            // All three coordinates are written back, so axes that are switched off must carry
            // their rest value.
            float moved[3] = {v.rest.x, v.rest.y, v.rest.z};
            for (int axis = 0; axis < 3; ++axis) {
                const AxisSettings& settings = m_Axes[axis];
                if (!settings.enabled) continue;
                AxisState& a = v.axes[axis];
                const float direction = Sign(a.amplitude);
                a.position += float(now - a.lastMs) * direction * a.speed;
                a.lastMs = now;
                const float end = rest[axis] + a.amplitude;
                // Which side counts as past the end depends on the direction. A long frame may
                // overshoot, so the position is set to the end exactly.
                if (direction > 0.0f ? a.position >= end : a.position <= end) {
                    a.position = end;
                    // The new reach is measured from the rest position, on the other side. With
                    // rest 0 and a swing ending at 2, a draw of 3 at weight 0.5 gives -1.5, so the
                    // axis travels from 2 to -1.5. A vertex of weight 0 gets neither reach nor
                    // speed and stays at rest.
                    a.amplitude = -direction * RandomInRange(settings.amplitudeMin, settings.amplitudeMax) * v.weight;
                    a.speed = RandomInRange(settings.speedMin, settings.speedMax) * v.weight;
                }
                moved[axis] = a.position;
            }
            // Only the position bytes are overwritten; the vertex's other attributes keep their
            // values.
            std::memcpy(data + i * range->GetStride(), moved, sizeof(moved));
        }
    }
}
