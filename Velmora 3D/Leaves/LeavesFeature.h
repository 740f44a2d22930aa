// The woodland's swaying leaves: the foliage objects the groups file "Leaves.txt" names, each group's wave values
// under "Leaves.<group>.", the leaves' own fog, their draw after both scenes and their place in the glow's occluders.
#pragma once

#include "DrawingUtils/FogParameters.h"
#include "Leaves/LeavesGroups.h"
#include "Leaves/LeavesValues.h"

#include <string>
#include <vector>

class LeafController;
struct WoodlandContext;

class LeavesFeature {
public:
    // The glow is set up before the leaves exist: scene loading registers them with it once they do.
    void InitLeaves(const WoodlandContext& context);
    // The groups' wave values; again after every edit of a "Leaves" or "Fog" value.
    void LinkLeavesSettings(const WoodlandContext& context);
    // The leaves with their own fog, read from the "Fog" values on the first frame and kept.
    void RenderLeaves(const WoodlandContext& context);
    // After the last frame: the leaves and their vertex programs go before the device.
    void ReleaseLeaves(const WoodlandContext& context);
    // Sorts and alpha-tests the objects named "Tree_leaves…" drawn by the scene itself.
    // Not run by the player: see "What the player never runs" in the design notes.
    void SetupTreeLeaves(const WoodlandContext& context);
    // The group's wave values into the leaves of the object the controller draws; nothing when it draws none.
    void SetupLeavesTuning(const WoodlandContext& context, LeafController* controller, const std::string& objectName,
            const std::string& group);

private:
    friend struct CVelmoraAppTestAccess;

    // Not a step of its own (a row runs every public one): InitLeaves registers the leaves with the glow.
    void RegisterLeavesWithGlow(const WoodlandContext& context);

    LeafController* m_pLeafController = nullptr;
    std::vector<LeavesGroup> m_LeavesGroups;
    // The leaves' own fog, read on their first frame and kept for the run.
    bool m_bLeavesFogRead = false;
    FogParameters m_LeavesFog;
    TuningControl::CSetsByKey<LeavesGroupValues> m_GroupValues;
    TreeLeavesValues m_TreeLeavesValues;
};
