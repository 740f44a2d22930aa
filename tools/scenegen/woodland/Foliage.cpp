// The swaying crowns: a tree's leaf cards as an object of their own, in the two-texture-set layout the leaves' vertex
// program reads. The second set repeats the first; the program sways each vertex by how far it lies from the
// stalk, which the first set's v tells (the atlas puts every stalk at the bottom of its quarter).
#include "WoodlandGeometry.h"

namespace woodland {

Mesh2 MakeSwayingLeaves(const Mesh& cards)
{
    Mesh2 m;
    m.texture = cards.texture;
    m.solid = cards.solid;
    m.indices = cards.indices;
    m.vertices.reserve(cards.vertices.size());
    for (const Vertex274& v : cards.vertices)
        m.vertices.push_back(Vertex530 {v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.u, v.v, v.u, v.v});
    return m;
}

} // namespace woodland
