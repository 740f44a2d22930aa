// LeafController: owns the swaying foliage of one scene. It turns named foliage objects into `Leaves`, takes them out
// of the scene's own drawing, shares one vertex program pair per fog formula among them, hands them the fog, and
// every frame draws them back to front. It can also read a groups file and bind each group's tuning values under a
// prefix of its own; the player's groups and values are the feature's (LeavesFeature).
#pragma once

#include "Leaves/Leaves.h"
#include "Leaves/LeavesGroups.h"
#include "DrawingUtils/FogParameters.h"

#include <d3d9.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

class Scene;
class TuningControl;

class LeafController {
public:
    // The scene application's controller: no tuning tree, no groups file.
    explicit LeafController(Scene* scene);
    // Reads the groups file and, with a tree, binds every grouped object's values under the prefix; nothing of the
    // player makes such a controller (nor calls LoadGroups, BindTuning or BindAllTuning). The tree must outlive the
    // controller, which unbinds the values when it goes.
    // Not run by the player: see "What the player never runs" in the design notes.
    LeafController(TuningControl* tuning, const std::string& prefix, Scene* scene, const std::string& groupsFile);
    // Deletes the leaves and releases the shared programs.
    ~LeafController();
    LeafController(const LeafController&) = delete;
    LeafController& operator=(const LeafController&) = delete;

    // Null (logged) when the scene holds no such geometry object or it has no meshes.
    Leaves* AddLeaves(const std::string& objectName);
    Leaves* FindLeaves(const std::string& objectName) const;
    // Leaves for every object of every group, in order.
    void AddLeavesOfGroups(const std::vector<LeavesGroup>& groups);
    // Reads the groups file through the main storage, keeps its groups (an object once for every line that matches
    // it) and adds their leaves.
    void LoadGroups(const std::string& fileName);
    // Binds the object's leaves to the values under "<prefix>.<group>." and "Ambient.Leaves.<group>.", each made with
    // its default when the tree lacks it; nothing without a tree or without leaves of that name.
    void BindTuning(const std::string& group, const std::string& objectName);
    void BindAllTuning();
    const std::vector<LeavesGroup>& GetGroups() const { return m_Groups; }

    // The fog the leaves draw with from now on.
    void SetFog(const FogParameters& fog) { m_Fog = fog; }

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

    TuningControl* m_pTuning = nullptr;
    std::string m_strPrefix;
    // Every name the bindings BindTuning made are held under, which the destructor drops.
    std::vector<std::string> m_BoundNames;
    std::vector<LeavesGroup> m_Groups;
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
