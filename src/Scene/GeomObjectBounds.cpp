// GeomObject: bounding boxes, ray tests, picking and the screen rectangle of
// the world box.
#include "Scene/GeomObject.h"

#include <cfloat>

#include "Graphics/ResourceManager.h"
#include "Scene/Camera.h"
#include "Scene/FrustumMath.h"
#include "Scene/Mesh.h"
#include "DrawingUtils/DXUtilFrustum.h"

// Measures and picks the object through its meshes: boxes in world or local space, ray hits, a
// mouse pick and the screen rectangle of the world box. The box methods start from an inverted
// box, largest value as minimum and lowest as maximum, so the first mesh replaces it and an empty
// object leaves a parent's result unchanged. HitTest builds a world ray from the view and
// projection held by the resource manager, so these must already be those of the picked view.
// GetScreenExtent takes its matrices from the camera it is given, projects the visible box corners
// and adds the points where box edges leave the view.
void GeomObject::GetWorldBoundsMin(D3DXVECTOR3* out, bool recursive) const
{
    *out = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    for (const MeshRef& mesh : m_Meshes) {
        D3DXVECTOR3 p;
        mesh.Get()->GetBoundsMin(&p, GetWorldMatrix());
        D3DXVec3Minimize(out, out, &p);
    }
    if (!recursive) return;
    for (Object* child : GetChildren()) {
        // The type test makes the cast below valid. A child of another type is skipped together
        // with everything beneath it.
        if (child->GetType() != GeomObjectType) continue;
        D3DXVECTOR3 p;
        static_cast<GeomObject*>(child)->GetWorldBoundsMin(&p, true);
        D3DXVec3Minimize(out, out, &p);
    }
}

void GeomObject::GetWorldBoundsMax(D3DXVECTOR3* out, bool recursive) const
{
    *out = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const MeshRef& mesh : m_Meshes) {
        D3DXVECTOR3 p;
        mesh.Get()->GetBoundsMax(&p, GetWorldMatrix());
        D3DXVec3Maximize(out, out, &p);
    }
    if (!recursive) return;
    for (Object* child : GetChildren()) {
        if (child->GetType() != GeomObjectType) continue;
        D3DXVECTOR3 p;
        static_cast<GeomObject*>(child)->GetWorldBoundsMax(&p, true);
        D3DXVec3Maximize(out, out, &p);
    }
}

void GeomObject::GetLocalBoundsMin(D3DXVECTOR3* out) const
{
    // An identity matrix in place of the world matrix keeps the mesh boxes in the object's own
    // space.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    *out = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    for (const MeshRef& mesh : m_Meshes) {
        D3DXVECTOR3 p;
        mesh.Get()->GetBoundsMin(&p, identity);
        D3DXVec3Minimize(out, out, &p);
    }
}

void GeomObject::GetLocalBoundsMax(D3DXVECTOR3* out) const
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    *out = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const MeshRef& mesh : m_Meshes) {
        D3DXVECTOR3 p;
        mesh.Get()->GetBoundsMax(&p, identity);
        D3DXVec3Maximize(out, out, &p);
    }
}

// Needs at least one mesh: on the inverted box of an empty object the subtraction overflows to
// negative infinity.
D3DXVECTOR3 GeomObject::GetLocalSize() const
{
    D3DXVECTOR3 lo, hi;
    GetLocalBoundsMin(&lo);
    GetLocalBoundsMax(&hi);
    return hi - lo;
}

bool GeomObject::IntersectRay(D3DXVECTOR3* nearest, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const
{
    bool found = false;
    float best = FLT_MAX;
    for (const MeshRef& mesh : m_Meshes) {
        D3DXVECTOR3 hit;
        if (!mesh.Get()->IntersectRay(&hit, origin, direction, GetWorldMatrix())) continue;
        const D3DXVECTOR3 d = hit - origin;
        const float distance = D3DXVec3Length(&d);
        // The strict comparison lets the earlier mesh win when two hits are equally far away.
        if (distance < best) {
            best = distance;
            // Callers that only ask whether the ray hits pass no point.
            if (nearest) *nearest = hit;
            found = true;
        }
    }
    return found;
}

// Returns the first mesh hit in list order, which need not be the nearest; IntersectRay compares
// distances instead. On a miss the distance is left untouched.
bool GeomObject::HitTest(unsigned x, unsigned y, float* distance)
{
    CResourceManager* cache = CResourceManager::Instance();
    IDirect3DDevice9* device = cache->GetDevice();
    if (!device) return false;
    const D3DXMATRIX& view = *cache->GetTransform(D3DTS_VIEW);
    D3DXMATRIX viewProjection, inverseViewProjection, inverseView;
    D3DXMatrixMultiply(&viewProjection, &view, cache->GetTransform(D3DTS_PROJECTION));
    if (!D3DXMatrixInverse(&inverseViewProjection, nullptr, &viewProjection)) return false;
    if (!D3DXMatrixInverse(&inverseView, nullptr, &view)) return false;
    D3DVIEWPORT9 viewport;
    if (FAILED(device->GetViewport(&viewport)) || !viewport.Width || !viewport.Height) return false;
    // Pixel to clip space, with y flipped: in an 800 x 600 viewport, (200, 150) becomes (-0.5,
    // 0.5). A depth of 2 lies beyond the far plane's 1, and in a perspective view whose far
    // distance is more than twice the near one it unprojects to a point behind the eye.
    const D3DXVECTOR3 screen(
            float(x) / float(viewport.Width) * 2.0f - 1.0f, 1.0f - float(y) / float(viewport.Height) * 2.0f, 2.0f);
    D3DXVECTOR3 q, eye;
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    D3DXVec3TransformCoord(&q, &screen, &inverseViewProjection);
    D3DXVec3TransformCoord(&eye, &zero, &inverseView);
    // Since q is then behind the eye, eye - q points into the scene. With near 1 and far 100, q
    // has a view depth of 100 / (2 - 100), about -1.02.
    const D3DXVECTOR3 direction = eye - q;
    for (const MeshRef& ref : m_Meshes) {
        Mesh* mesh = ref.Get();
        if (mesh->GetCulling() && !mesh->IsInFrustum(false)) continue;
        D3DXVECTOR3 hit;
        if (!mesh->IntersectRay(&hit, eye, direction, GetWorldMatrix())) continue;
        if (distance) {
            // Hits on the side of the eye away from q get a positive distance, those on q's side a
            // negative one.
            const D3DXVECTOR3 toHit = hit - eye, toFar = q - eye;
            const float length = D3DXVec3Length(&toHit);
            *distance = D3DXVec3Dot(&toHit, &toFar) < 0.0f ? length : -length;
        }
        return true;
    }
    return false;
}

namespace {

// Projects a world point to pixels and grows the rectangle to hold it. On an 800 x 600 viewport, x
// / w = 0.5 gives 600 and y / w = 0.5 gives 150.
void Widen(const D3DXMATRIX& viewProjection, const D3DVIEWPORT9& viewport, const D3DXVECTOR3& point, bool clamp,
        float* minX, float* minY, float* maxX, float* maxY)
{
    D3DXVECTOR4 h;
    D3DXVec3Transform(&h, &point, &viewProjection);
    // A point in the plane of the eye has no projection; dividing by its zero w would spoil the
    // rectangle.
    if (h.w == 0.0f) return;
    float sx = (h.x / h.w + 1.0f) * 0.5f * float(viewport.Width);
    float sy = (0.5f - (h.y / h.w) * 0.5f) * float(viewport.Height);
    // Used for edge cuts: a cut lies on one frustum plane but can still be outside another, so it
    // is pulled back to the viewport border.
    if (clamp) {
        sx = std::fmin(std::fmax(sx, float(viewport.X)), float(viewport.X + viewport.Width));
        sy = std::fmin(std::fmax(sy, float(viewport.Y)), float(viewport.Y + viewport.Height));
    }
    *minX = std::fmin(*minX, sx);
    *minY = std::fmin(*minY, sy);
    *maxX = std::fmax(*maxX, sx);
    *maxY = std::fmax(*maxY, sy);
}

} // namespace

void GeomObject::GetScreenExtent(const Camera* camera, float* minX, float* minY, float* maxX, float* maxY) const
{
    *minX = *minY = FLT_MAX;
    *maxX = *maxY = FLT_MIN;
    IDirect3DDevice9* device = CResourceManager::Instance()->GetDevice();
    // Leaves the minimum above the maximum, which the overload taking references reads as nothing
    // on screen.
    if (!camera || !device) return;
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &camera->GetViewMatrix(), &camera->GetProjectionMatrix());
    D3DVIEWPORT9 viewport;
    if (FAILED(device->GetViewport(&viewport))) return;
    D3DXPLANE planes[6];
    ExtractFrustumPlanes(planes, viewProjection);
    D3DXVECTOR3 lo, hi;
    GetWorldBoundsMin(&lo, false);
    GetWorldBoundsMax(&hi, false);
    const D3DXVECTOR3 corners[8] = {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z},
            {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}};
    // Corner pairs that differ in one axis only, the twelve edges of the box.
    static const int edges[12][2]
            = {{0, 1}, {0, 3}, {0, 4}, {1, 2}, {1, 5}, {2, 3}, {2, 6}, {3, 7}, {4, 5}, {4, 7}, {5, 6}, {6, 7}};
    bool inside[8];
    bool anyOutside = false;
    for (int i = 0; i < 8; ++i) {
        inside[i] = DXUtil::IsPointInFrustum(planes, corners[i]);
        if (inside[i])
            Widen(viewProjection, viewport, corners[i], false, minX, minY, maxX, maxY);
        else
            anyOutside = true;
    }
    if (!anyOutside) return;
    for (const auto& edge : edges) {
        // An edge with both ends inside cannot leave the convex frustum. One with both ends
        // outside must still be tested, as its middle may cross the view.
        if (inside[edge[0]] && inside[edge[1]]) continue;
        const D3DXVECTOR3& a = corners[edge[0]];
        const D3DXVECTOR3& b = corners[edge[1]];
        for (int p = 0; p < 4; ++p) {
            const D3DXPLANE& plane = planes[p];
            const D3DXVECTOR3 n(plane.a, plane.b, plane.c);
            const D3DXVECTOR3 ab = a - b;
            const float denominator = D3DXVec3Dot(&n, &ab);
            if (std::fabs(denominator) <= 1.1920929e-7f) continue;
            // Solves n . (a - ab * t) + d = 0, so t is 0 at a and 1 at b. For the plane x = 0 with
            // a.x = 3 and b.x = -1, t = 3 / 4 and the cut is at x = 0.
            const float t = (D3DXVec3Dot(&n, &a) + plane.d) / denominator;
            if (t < 0.0f || t > 1.0f) continue;
            const D3DXVECTOR3 point = a - ab * t;
            const D3DXPLANE& nearPlane = planes[4];
            // Behind the eye w is negative and the perspective divide would mirror the point to
            // the wrong side of the screen.
            if (nearPlane.a * point.x + nearPlane.b * point.y + nearPlane.c * point.z + nearPlane.d <= 0.0f) continue;
            Widen(viewProjection, viewport, point, true, minX, minY, maxX, maxY);
        }
    }
}
