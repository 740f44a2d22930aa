// Surface cache files: header, grid geometry and node records, then the
// queries a loaded grid answers.

#include "FuzzTarget.h"

#include "Scene/RegularNet.h"

#include <cstring>

namespace TargetSurface {

void Run(const std::string& input)
{
    // Take the file's own hash as the expected one so that the grid is read.
    GeometryHash hash;
    if (input.size() >= 20) std::memcpy(hash.words, input.data() + 8, 12);
    RegularNet net;
    if (!net.LoadFromMemory(input.data(), input.size(), hash, 0, 0)) return;
    net.LinkNeighbours();
    net.PrepareNodeList();
    const D3DXVECTOR3 centre(net.GetOriginX() + net.GetExtentX() / 2, net.GetOriginY() + net.GetExtentY() / 2, 0);
    net.GetNearestNode(centre);
    net.IsOnCompleteCell(centre);
    std::list<NetNode*> path;
    if (net.GetNodeCount() > 1)
        net.FindPath(net.GetListedNode(0), net.GetListedNode(net.GetNodeCount() - 1), path, true);
}

const Fuzz::Registration Registered({"surface", Fuzz::Format::Binary, {}, Run, {}, 256 * 1024});

} // namespace TargetSurface
