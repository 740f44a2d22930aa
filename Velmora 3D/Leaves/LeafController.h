// LeafController: owns the swaying foliage of one scene. It turns named foliage objects into `Leaves`, takes them out
// of the scene's own drawing, shares one vertex program pair per fog formula among them, hands them the fog, and
// every frame draws them back to front. The groups and their tuning values are the feature's (LeavesFeature).
#pragma once

#include "Leaves/Leaves.h"
#include "DrawingUtils/FogParameters.h"

#include <d3d9.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

class Scene;

class LeafController {
public:
    explicit LeafController(Scene* scene);
    // Deletes the leaves and releases the shared programs.
    ~LeafController();
    LeafController(const LeafController&) = delete;
    LeafController& operator=(const LeafController&) = delete;

    // Null (logged) when the scene holds no such geometry object or it has no meshes.
    Leaves* AddLeaves(const std::string& objectName);
    Leaves* FindLeaves(const std::string& objectName) const;

    // Stores the fog and hands every leaves object the programs of its fog formula, loading them on first need.
    // A program that failed to load is not tried again until the fog mode changes or RetryFailedShaders runs.
    void PrepareShaders(FogParameters fog);
    void RetryFailedShaders() { m_FailedShaders.clear(); }
    // Sorts back to front and draws every leaves object.
    void Render();
    void UpdateSortKeys();
    void SortByDistance();

    void SetWaveFrequency(float frequency);
    void SetLighting(bool lighting);
    void SetMaterialEffect(bool materialEffect);

    size_t GetLeavesCount() const { return m_Leaves.size(); }
    Leaves* GetLeaves(size_t index) const { return index < m_Leaves.size() ? m_Leaves[index] : nullptr; }
    const FogParameters& GetFog() const { return m_Fog; }
    // The shared program pair of a fog family (0 linear, 1 exponential, 2 squared exponential) and kind.
    IDirect3DVertexShader9* GetShader(int family, bool projectedShadows) const;

private:
    struct ShaderPair {
        IDirect3DVertexDeclaration9* declaration = nullptr;
        IDirect3DVertexShader9* shader = nullptr;
    };
    enum { kFamilyLinear, kFamilyExp, kFamilyExp2, kFamilyCount };

    // True when the pair exists now; a failure is remembered under the file's name.
    bool EnsurePair(ShaderPair& pair, const char* file, bool projectedShadows);

    Scene* m_pScene;
    FogParameters m_Fog;
    std::vector<Leaves*> m_Leaves;
    ShaderPair m_Plain[kFamilyCount];
    ShaderPair m_ProjShadows[kFamilyCount];
    bool m_bLighting = true;
    bool m_bMaterialEffect = false;
    // Looked up by the table's names as they stand (no string made for the question).
    std::set<std::string, std::less<>> m_FailedShaders;
    int m_nLastFogMode = -1;
};

// Assemble a leaf vertex program from the main storage and create it with the leaf vertex declaration. False
// (logged) when the file is missing or does not assemble or create; nothing is handed out then.
bool LoadLeavesShader(
        IDirect3DVertexShader9** shader, IDirect3DVertexDeclaration9** declaration, const std::string& fileName);
bool LoadLeavesProjShadowsShader(
        IDirect3DVertexShader9** shader, IDirect3DVertexDeclaration9** declaration, const std::string& fileName);
