// Node paths on the ground grid: a breadth-first search by hops, a walk back
// along the shortest links, optional smoothing, and the start-node choice for
// a path from a free position.
#include "Scene/RegularNet.h"

#include "Utils/Log.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <vector>

namespace {

// Finds node paths over the links of the grid. A search stores its state in the nodes' levels and
// in the net's two lists and found flag, so one search must end before another begins on the same
// net. FindPath spreads out from the start until it meets the target, then walks back over falling
// levels and may thin the result. FindPathFromPosition first picks a grid node for a free point,
// and AllNodeReachable repeats the search from the first node.
constexpr int32_t Unvisited = INT_MAX;

float Distance(const NetNode* a, const NetNode* b)
{
    const D3DXVECTOR3 d = a->GetPosition() - b->GetPosition();
    return D3DXVec3Length(&d);
}

} // namespace

void RegularNet::ResetLevels()
{
    for (auto* pRow : m_Rows)
        for (NetNode* pNode : *pRow)
            if (pNode) pNode->SetLevel(Unvisited);
}

// Appends the nodes from start to target, both included, to whatever the list already holds; on
// false the list is unchanged. Equal or null ends give false. The path has the fewest hops, not
// necessarily the shortest length.
bool RegularNet::FindPath(NetNode* pStart, NetNode* pTarget, std::list<NetNode*>& path, bool bSmooth)
{
    if (!pStart || !pTarget || pStart == pTarget) return false;
    m_bPathFound = false;
    ResetLevels();
    m_pOpenList->clear();
    m_pNextList->clear();
    // The start gets a level other than Unvisited so that it is not queued again. The rings around
    // it count from 1, so no node has level 0, and the walk back knows the start by its pointer.
    pStart->SetLevel(-1);
    m_pOpenList->push_back(pStart);

    int32_t nStep = 0;
    while (!m_pOpenList->empty() && !m_bPathFound) {
        ++nStep;
        for (size_t i = 0; i < m_pOpenList->size() && !m_bPathFound; ++i) {
            NetNode* pNode = (*m_pOpenList)[i];
            for (size_t k = 0; k < pNode->GetLinkCount(); ++k) {
                NetNode* pLinked = pNode->GetLink(k).pNode;
                if (pLinked->GetLevel() != Unvisited) continue;
                // The level is set when a node is queued, not when it is expanded, so a node
                // reached over several links is queued once.
                pLinked->SetLevel(nStep);
                m_pNextList->push_back(pLinked);
                if (pLinked == pTarget) {
                    m_bPathFound = true;
                    break;
                }
            }
        }
        // The ring just found becomes the one to expand. Swapping the pointers avoids copying the
        // lists.
        std::swap(m_pOpenList, m_pNextList);
        m_pNextList->clear();
    }
    m_pOpenList->clear();
    m_pNextList->clear();
    if (!m_bPathFound) return false;

    // Back from the target, one level down per step, preferring the shortest link.
    std::vector<NetNode*> reversed;
    NetNode* pCurrent = pTarget;
    // A target at level 3 goes to a level 2 node, then a level 1 node, then the start, giving four
    // nodes. Among several candidates the shortest link wins at each step alone, so the total
    // length is not compared.
    while (pCurrent != pStart) {
        reversed.push_back(pCurrent);
        NetNode* pNext = nullptr;
        float fBest = FLT_MAX;
        for (size_t k = 0; k < pCurrent->GetLinkCount(); ++k) {
            const NetNode::Link link = pCurrent->GetLink(k);
            if (link.pNode == pStart) {
                pNext = pStart;
                break;
            }
            if (link.pNode->GetLevel() == pCurrent->GetLevel() - 1 && link.fDistance < fBest) {
                fBest = link.fDistance;
                pNext = link.pNode;
            }
        }
        if (!pNext) return false; // links that are not mutual: no way back
        pCurrent = pNext;
    }
    reversed.push_back(pStart);
    path.insert(path.end(), reversed.rbegin(), reversed.rend());
    // Smoothing runs over the whole list, including nodes that were in it before this call.
    if (bSmooth && path.size() >= 3) SmoothPath(path);
    return true;
}

// Drops a node when its neighbours are close enough together. The anchor stays in place while
// nodes after it are removed, and the first and last nodes are kept. With 10 by 10 cells the limit
// is 30: nodes at 0, 10, 20, 30, 40 on a line become 0, 20, 40, since the distance from 0 to 30 is
// not below the limit.
void RegularNet::SmoothPath(std::list<NetNode*>& path) const
{
    if (path.size() < 3) return;
    const float fLimit = 1.5f * (m_fCellSizeX + m_fCellSizeY);
    auto anchor = path.begin();
    auto current = std::next(anchor);
    while (std::next(current) != path.end()) {
        auto following = std::next(current);
        if (Distance(*anchor, *following) < fLimit) {
            current = path.erase(current);
        } else {
            anchor = current;
            current = following;
        }
    }
}

// Differs from SmoothPath in that the start of the triple moves on after a removal, so one pass
// never takes two neighbouring nodes. With 10 by 10 cells and a factor of 10 the limit is 100, yet
// nodes at 0, 10, 20, 30, 40 still become 0, 20, 40. True means that something was removed.
bool RegularNet::SmoothPathScaled(std::list<NetNode*>& path, int nFactor) const
{
    const float fLimit = 0.5f * nFactor * (m_fCellSizeX + m_fCellSizeY);
    bool bRemoved = false;
    auto first = path.begin();
    while (first != path.end() && std::next(first) != path.end() && std::next(first, 2) != path.end()) {
        auto middle = std::next(first), third = std::next(first, 2);
        if (Distance(*first, *third) < fLimit) {
            // The next triple starts where the middle node was.
            first = path.erase(middle);
            bRemoved = true;
        } else {
            first = middle;
        }
    }
    return bRemoved;
}

NetNode* RegularNet::ChooseStartNode(const D3DXVECTOR3& position, NetNode* pTarget)
{
    if (!pTarget) return nullptr;
    const D3DXVECTOR3 toTarget = pTarget->GetPosition() - position;
    // A position exactly on the target has no direction to compare, and the zero length would be a
    // divisor below.
    if (pTarget->GetPosition() == position) return nullptr;
    int row = 0, column = 0;
    NetNode* pChosen = nullptr;
    if (GetCell(position.x, position.y, &row, &column)) {
        NetNode* corners[4] = {
                GetNode(row, column), GetNode(row, column + 1), GetNode(row + 1, column + 1), GetNode(row + 1, column)};
        // Starting from zero leaves out corners that lie behind the position as seen towards the
        // target. On flat ground with the position at (2, 4), the target at (102, 4) and a cell
        // from 0 to 10, corner (10, 0) scores 0.89 and (10, 10) scores 0.8, so the first is
        // chosen.
        float fBest = 0.0f;
        for (NetNode* pCorner : corners) {
            if (!pCorner) continue;
            if (pCorner->GetPosition() == position) return pCorner;
            const D3DXVECTOR3 toCorner = pCorner->GetPosition() - position;
            const float fCos
                    = D3DXVec3Dot(&toCorner, &toTarget) / (D3DXVec3Length(&toCorner) * D3DXVec3Length(&toTarget));
            if (fCos >= fBest) {
                fBest = fCos;
                pChosen = pCorner;
            }
        }
    }
    // Outside the grid, or when no corner lies ahead, the nearest node serves instead.
    return pChosen ? pChosen : GetNearestNode(position);
}

bool RegularNet::FindPathFromPosition(
        const D3DXVECTOR3& position, NetNode* pTarget, std::list<NetNode*>& path, bool bSmooth)
{
    NetNode* pStart = ChooseStartNode(position, pTarget);
    if (!pStart) return false;
    // FindPath refuses equal ends, so the path of a single node is made here.
    if (pStart == pTarget) {
        path.push_back(pTarget);
        return true;
    }
    return FindPath(pStart, pTarget, path, bSmooth);
}

bool RegularNet::AllNodeReachable()
{
    if (m_NodeList.empty()) {
        LogPrintf(&MainLog, "Error at RegularNet::AllNodeReachable nodes list is empty.\n");
        return false;
    }
    // Runs one search per node, so the cost grows quickly with the grid. A list of one node counts
    // as reachable.
    for (size_t i = 1; i < m_NodeList.size(); ++i) {
        std::list<NetNode*> path;
        if (!FindPath(m_NodeList[0], m_NodeList[i], path, false)) {
            LogPrintf(&MainLog, "Warning not all nodes are reachable.\n");
            return false;
        }
    }
    return true;
}
