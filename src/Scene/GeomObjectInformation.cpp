// A geometry object's counts for the object-information view.
#include "Scene/GeomObject.h"

#include "Scene/Mesh.h"

// Totals the vertices and triangles of the object's own meshes on each call; child objects are not
// included, and no meshes gives 0.
uint32_t GeomObject::GetVertexCount() const
{
    uint32_t count = 0;
    for (const MeshRef& mesh : m_Meshes) count += mesh.Get()->GetVertexCount();
    return count;
}

uint32_t GeomObject::GetFaceCount() const
{
    uint32_t count = 0;
    for (const MeshRef& mesh : m_Meshes) count += uint32_t(mesh.Get()->GetTriangleCount());
    return count;
}
