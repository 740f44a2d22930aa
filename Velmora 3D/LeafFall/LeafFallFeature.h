// The woodland's two leaf falls, the far one over the whole wood and the near one in front of the viewpoints: set up
// from the main scene above the lowest quality, run ahead, advanced every frame and re-read after an edit.
#pragma once

#include "LeafFall/LeafFallValues.h"

#include <memory>
#include <string>

class LeafFall;
struct WoodlandContext;

class LeafFallFeature {
public:
    LeafFallFeature();
    ~LeafFallFeature();

    // Both falls from the main scene's shapes and dummies, run ahead five seconds.
    void InitLeafFall(const WoodlandContext& context);
    void UpdateLeafFall(const WoodlandContext& context);
    // Re-reads both falls' values; nothing while leaf fall is off.
    void ApplyLeafFallSettings(const WoodlandContext& context);
    // The values of the fall of that name ("LeafFall", "LeafFallNear") into the given fall.
    void ApplyLeafFallValues(const WoodlandContext& context, LeafFall& fall, const std::string& name);

private:
    friend struct CVelmoraAppTestAccess;

    // A fall's values into it.
    static void ApplyLeafFallValues(LeafFall& fall, const LeafFallValues& values);

    // No leaf falls at the lowest quality.
    bool m_bLeafFallEnabled = true;
    std::unique_ptr<LeafFall> m_LeafFall;
    std::unique_ptr<LeafFall> m_LeafFallNear;
    TuningControl::CSetsByKey<LeafFallValues> m_Values;
};
