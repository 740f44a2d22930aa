// The player's values file, and the kinds of value sets held against it.
#include "PlayersValuesFile.h"

#include "SourceFolder.h"

#include <string>

namespace TestSupport {

namespace {

const char kValuesFile[] = "Velmora 3D/Resources/VALUES.TXT";

struct LoadedValues {
    TuningControl tuning;
    bool loaded = false;
};

const LoadedValues& Loaded()
{
    static LoadedValues values;
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The comment mode the player reads its embedded copy with: hidden lines are values too.
        values.loaded = values.tuning.Load(SourcePath(kValuesFile), 2);
    }
    return values;
}

} // namespace

const TuningControl& PlayersValues()
{
    return Loaded().tuning;
}

::testing::AssertionResult DeclaredInPlayersValues(const std::vector<const TuningControl::CValueSet*>& kinds)
{
    if (!Loaded().loaded) return ::testing::AssertionFailure() << kValuesFile << " could not be read";
    std::string unmatched;
    for (const TuningControl::CValueSet* kind : kinds)
        for (const std::string& name : kind->FindUnmatchedIn(PlayersValues()))
            unmatched += "\n  " + kind->GetOwner() + ": " + name;
    if (unmatched.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "declared, and not in " << kValuesFile
                                         << " as a value of the kind the code reads:" << unmatched;
}

} // namespace TestSupport
