// The unit manager's named custom paths: pending points, the four path types,
// rebuilding, looping, lengths and debug drawing.
#include "Units/UnitManager.h"

#include "DrawingUtils/DebugInfo.h"
#include "Units/SceneModelAccess.h"
#include "Utils/Log.h"

#include <algorithm>
#include <cmath>

namespace {

// Matched exactly, letter case included, by BuildCustomPath and RebuildCustomPath. Callers pass
// these strings as the type, so changing one turns existing calls with the old string into bad
// path types.
const char PointsType[] = "Points";
const char PolylineType[] = "Polyline";
const char PointsSurfaceType[] = "PointsSurface";
const char FilletRectType[] = "FilletRect";

} // namespace

// Reorders the points waiting for the next build and leaves stored paths alone. FilletRect reads
// its points by position, so reversing axis, axis, radius would make the radius point an axis end.
void UnitManager::ReversePathPoints()
{
    std::reverse(m_PendingPathPoints.begin(), m_PendingPathPoints.end());
}

// Refuses a name already in the map, even one left without a path by a failed rebuild;
// RebuildCustomPath can fill such a name again. Refusing an empty or taken name also drops the
// pending points, so they do not run into the next path.
void UnitManager::BuildCustomPath(const std::string& name, const std::string& type)
{
    if (name.empty()) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::BuildCustomPath failed to build new path, path name is "
                "empty string.\n");
        m_PendingPathPoints.clear();
        return;
    }
    if (m_CustomPaths.count(name) != 0) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::BuildCustomPath failed to build new path, path with name %s already "
                "exist.\n",
                name.c_str());
        m_PendingPathPoints.clear();
        return;
    }
    if (m_PendingPathPoints.empty()) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::BuildCustomPath failed to build new path, no added path "
                "points.\n");
        return;
    }
    if (type == PointsType) {
        BuildCustomPathPoints(name, false);
    } else if (type == PolylineType) {
        BuildCustomPathPolyline(name, false);
    } else if (type == PointsSurfaceType) {
        BuildCustomPathPointsSurface(name, false);
    } else if (type == FilletRectType) {
        BuildCustomPathFilletRect(name, false);
    } else {
        LogPrintf(
                &MainLog, "Error at function UnitManager::BuildCustomPath failed to build new path, bad path type.\n");
    }
}

// Accepts a name the map does not hold yet, because TakePathForBuild makes a new path where none
// is stored. On a known name it replaces the shape.
void UnitManager::RebuildCustomPath(const std::string& name, const std::string& type)
{
    if (name.empty()) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::RebuildCustomPath failed to build new path, path name is "
                "empty string.\n");
        m_PendingPathPoints.clear();
        return;
    }
    if (m_PendingPathPoints.empty()) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::RebuildCustomPath failed to build new path, no added path "
                "points.\n");
        return;
    }
    if (type == PointsType) {
        BuildCustomPathPoints(name, true);
    } else if (type == PolylineType) {
        BuildCustomPathPolyline(name, true);
    } else if (type == PointsSurfaceType) {
        BuildCustomPathPointsSurface(name, true);
    } else if (type == FilletRectType) {
        BuildCustomPathFilletRect(name, true);
    } else {
        LogPrintf(&MainLog,
                "Error at function UnitManager::RebuildCustomPath failed to build new path, bad path type.\n");
    }
}

// On a rebuild the stored path is moved out, so the name stays in the map with a null path until
// BuildFromPoints puts it back; operator[] also enters an unknown name. Reusing the object keeps
// pointers from GetCustomPath valid across a successful rebuild. The surface is set on each build,
// as the manager's may have changed since the last.
std::unique_ptr<CPath> UnitManager::TakePathForBuild(const std::string& name, bool rebuild)
{
    std::unique_ptr<CPath> path;
    if (rebuild) path = std::move(m_CustomPaths[name]);
    if (!path) path = std::make_unique<CPath>();
    path->SetSurface(m_pSurface);
    return path;
}

void UnitManager::BuildFromPoints(const std::string& name, bool rebuild, const std::vector<D3DXVECTOR3>& points,
        PathBuild build, const char* failure)
{
    std::unique_ptr<CPath> path = TakePathForBuild(name, rebuild);
    // On failure the local unique_ptr deletes the path. A failed rebuild therefore loses the old
    // shape and ends pointers to it, while a failed first build leaves the map as it was.
    if (((*path).*build)(points)) {
        m_CustomPaths[name] = std::move(path);
    } else {
        LogPrintf(&MainLog, "%s", failure);
    }
}

void UnitManager::BuildCustomPathPoints(const std::string& name, bool rebuild)
{
    BuildFromPoints(name, rebuild, m_PendingPathPoints, &CPath::BuildCustomPath,
            "Error at function UnitManager::BuildCustomPathPoints failed to build new path.\n");
    // Cleared after success and failure alike, so the next path starts from no points.
    m_PendingPathPoints.clear();
}

void UnitManager::BuildCustomPathPolyline(const std::string& name, bool rebuild)
{
    BuildFromPoints(name, rebuild, m_PendingPathPoints, &CPath::BuildCustomPathPolyline,
            "Error at function UnitManager::BuildCustomPathPolyline failed to build new path.\n");
    m_PendingPathPoints.clear();
}

// Routes each pair of neighbouring points over the surface and joins the legs, so the stored path
// runs through node positions rather than the given points. All legs are found before
// BuildFromPoints takes the old path out of the map.
void UnitManager::BuildCustomPathPointsSurface(const std::string& name, bool rebuild)
{
    if (m_PendingPathPoints.size() < 2) {
        LogPrintf(&MainLog, "Error at function UnitManager::BuildCustomPathPointsSurface not enough points.\n");
        return;
    }
    if (rebuild) m_CustomPaths[name]; // the name enters the map at once
    std::vector<D3DXVECTOR3> route;
    for (size_t i = 1; i < m_PendingPathPoints.size(); ++i) {
        const D3DXVECTOR3& from = m_PendingPathPoints[i - 1];
        const D3DXVECTOR3& to = m_PendingPathPoints[i];
        // A point without a node is dropped as a destination, but the next leg still starts at its
        // position. With points A, B, C and no node at B, the route holds just the leg from B to
        // C.
        NetNode* destination = SurfaceGetNodeAt(m_pSurface, to.x, to.y);
        if (destination == nullptr) {
            LogPrintf(&MainLog,
                    "Warning at function UnitManager::BuildCustomPathPointsSurface destination node not found\n");
            continue;
        }
        std::vector<NetNode*> nodes;
        if (!SurfaceFindPathFromPosition(m_pSurface, from, destination, nodes, true)) {
            // Nothing is stored; a path being rebuilt keeps its previous shape.
            LogPrintf(&MainLog,
                    "Error at function UnitManager::BuildCustomPathPointsSurface failed to build one of paths.\n");
            m_PendingPathPoints.clear();
            return;
        }
        for (NetNode* node : nodes) route.push_back(GetNodePosition(node));
    }
    const D3DXVECTOR3& first = m_PendingPathPoints.front();
    const D3DXVECTOR3& last = m_PendingPathPoints.back();
    // When the first and last points are equal in all three coordinates, the first node is
    // repeated at the end to close the route, unless it is there already. The empty test comes
    // first because front and back need an element.
    if (!route.empty() && first == last && route.front() != route.back()) route.push_back(route.front());
    BuildFromPoints(name, rebuild, route, &CPath::BuildCustomPath,
            "Error at function UnitManager::BuildCustomPathPointsSurface failed to build new path.\n");
    m_PendingPathPoints.clear();
}

// Builds a closed loop round the axis from P0 to P1: two straight sides at distance r and a half
// circle about each end. With P0 (0,0,0), P1 (10,0,0) and r 2 it starts at (5,2), runs to (10,2),
// rounds P1, returns from (10,-2) to (0,-2), rounds P0 and comes back to (5,2).
void UnitManager::BuildCustomPathFilletRect(const std::string& name, bool rebuild)
{
    if (m_PendingPathPoints.size() < 3) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::BuildCustomPathFilletRect, failed to build path, number of "
                "points for fillet rect path must be 3.\n");
        return;
    }
    const D3DXVECTOR3 P0 = m_PendingPathPoints[0];
    const D3DXVECTOR3 P1 = m_PendingPathPoints[1];
    // The third point is no position: x is the radius, y the resolution, and z is not read. A
    // resolution of 7.9 gives N = 7; 2 or NaN gives 5.
    const float r = m_PendingPathPoints[2].x;
    const float resolution = m_PendingPathPoints[2].y;
    // At least 5; a huge resolution is capped rather than filling memory.
    const int N = resolution >= 5.0f ? static_cast<int>(std::min(resolution, 10000.0f)) : 5;
    const D3DXVECTOR3 d = P1 - P0;
    const float len = D3DXVec3Length(&d);
    // Equal axis points, or a vertical axis, have no horizontal normal to
    // round the loop about.
    if (!(len > 0.0f) || (d.x == 0.0f && d.y == 0.0f)) {
        LogPrintf(&MainLog,
                "Error at function UnitManager::BuildCustomPathFilletRect, failed to build path, the two "
                "axis points must differ in x or y.\n");
        return;
    }
    const D3DXVECTOR3 u = d / len;
    // The axis turned a quarter clockwise in the x-y plane: u = (1,0,0) gives n = (0,-1,0), so the
    // first side, at -n, lies at positive y.
    const D3DXVECTOR3 n(u.y, -u.x, 0.0f);
    const D3DXVECTOR3 M = (P0 + P1) / 2.0f;
    const int h = N / 2;
    // Splits a half turn into N + 2 steps, pi / 7 for N = 5. As N is at least 5, h is at least 2
    // and can divide below.
    const float s = 3.1415927f / static_cast<float>(N + 2);
    std::vector<D3DXVECTOR3> points;
    for (int i = 0; i <= h; ++i) points.push_back(M - r * n + u * (len / 2.0f) * (static_cast<float>(i) / h));
    float yaw0 = 0.0f, yaw1 = 0.0f, pitch = 0.0f;
    DirectionToYawPitch(-n, yaw0, pitch);
    // Steps 0 and N + 2 are left out because the sides before and after this arc already hold
    // those points; doing them here would double a point.
    for (int j = 1; j <= N + 1; ++j) {
        const float a = yaw0 - static_cast<float>(j) * s;
        points.push_back(D3DXVECTOR3(P1.x + r * std::cos(a), P1.y + r * std::sin(a), P1.z));
    }
    for (int j = 0; j <= N; ++j) {
        points.push_back(M + r * n + u * (len / 2.0f) - u * (len / static_cast<float>(N)) * static_cast<float>(j));
    }
    DirectionToYawPitch(n, yaw1, pitch);
    // Runs to step N + 2, since the last side starts at m = 1 and leaves its corner to this arc.
    for (int k = 1; k <= N + 2; ++k) {
        const float a = yaw1 - static_cast<float>(k) * s;
        points.push_back(D3DXVECTOR3(P0.x + r * std::cos(a), P0.y + r * std::sin(a), P0.z));
    }
    for (int m = 1; m <= h - 1; ++m) points.push_back(P0 - r * n + u * (len / 2.0f) * (static_cast<float>(m) / h));
    points.push_back(points.front());
    // The outline replaces the three input points, so the plain point builder can store it and
    // clear the list. For N = 5 that is 3 + 6 + 6 + 7 + 1 + 1 = 24 points.
    m_PendingPathPoints = points;
    BuildCustomPathPoints(name, rebuild);
}

void UnitManager::SetPathLoop(const std::string& name, bool loop)
{
    CPath* path = GetCustomPath(name);
    if (path != nullptr) path->SetLoop(loop);
}

// The map keeps ownership. The pointer ends with a failed rebuild of that name or with
// DeleteCustomPaths, so look it up again after either.
CPath* UnitManager::GetCustomPath(const std::string& name)
{
    auto found = m_CustomPaths.find(name);
    return found == m_CustomPaths.end() ? nullptr : found->second.get();
}

float UnitManager::GetCustomPathLength(const std::string& name)
{
    CPath* path = GetCustomPath(name);
    if (path == nullptr) {
        LogPrintf(&MainLog, "Error at function UnitManager::GetCustomPathLength no path with name %s\n", name.c_str());
        return 0.0f;
    }
    return path->GetLength();
}

void UnitManager::DeleteCustomPaths()
{
    m_CustomPaths.clear();
}

void UnitManager::DrawCustomPaths()
{
    if (m_bOutputDebugInfo) DrawCustomPathsAlways();
}

void UnitManager::DrawCustomPathsAlways()
{
    CDebugInfo* overlay = CDebugInfo::Instance();
    // An entry can hold a null path after a failed rebuild, hence the test before drawing.
    for (auto& entry : m_CustomPaths) {
        if (entry.second) entry.second->DrawDebug(overlay);
    }
}
