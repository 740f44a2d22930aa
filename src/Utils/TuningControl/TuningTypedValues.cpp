// The typed tuning values' reads and their callbacks from the tree.
#include "Utils/TuningControl/TuningTypedValues.h"

#include "Utils/NumericUtils.h"

void TuningControl::CSwitch::Bind(const std::function<void(bool)>& callback) const
{
    TuningControl* tuning = BoundTuning();
    if (!tuning) return;
    tuning->BindValue(GetNames()[0], [callback](float value) { callback(IsOnValue(value)); });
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
    const std::vector<std::string> names = GetNames();
    tuning->BindValue3(names[0], names[1], names[2], callback);
}
