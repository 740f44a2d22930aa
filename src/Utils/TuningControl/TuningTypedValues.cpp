// The typed tuning values' reads and their callbacks from the tree.
#include "Utils/TuningControl/TuningTypedValues.h"

#include "Utils/NumericUtils.h"

// Without a bound tuning the callback is dropped, not kept for later.
void TuningControl::CSwitch::Bind(const std::function<void(bool)>& callback) const
{
    TuningControl* tuning = BoundTuning();
    if (!tuning) return;
    // The lambda captures this copy rather than the member, so it holds no pointer to the switch.
    const On on = m_On;
    tuning->BindValue(GetNames()[0], [callback, on](float value) { callback(IsOnValue(value, on)); });
}

bool TuningControl::CSwitch::IsOnValue(float value, On on)
{
    // The cases differ at the edges: 0.5 is on for FromHalf but off for AboveHalf, and 0.3 is on
    // for AboveZero alone.
    switch (on) {
    case On::AboveZero: return value > 0.0f;
    case On::FromHalf: return value >= 0.5f;
    case On::AboveHalf: break;
    }
    return value > 0.5f;
}

int TuningControl::CNumber::GetInt() const
{
    return TruncatedInt(Get());
}

void TuningControl::CNumber::Bind(const Callback1& callback) const
{
    TuningControl* tuning = BoundTuning();
    if (!tuning) return;
    tuning->BindValue(GetNames()[0], callback);
}

void TuningControl::CColor::Bind(const Callback3& callback) const
{
    TuningControl* tuning = BoundTuning();
    if (!tuning) return;
    // The three components are bound in one call, which needs at least three names here.
    const std::vector<std::string> names = GetNames();
    tuning->BindValue3(names[0], names[1], names[2], callback);
}
