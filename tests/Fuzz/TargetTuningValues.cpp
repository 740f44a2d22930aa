// The tuning values file: load, then the walks a user's console and a save make.

#include "FuzzTarget.h"

#include "Utils/TuningControl/TuningControl.h"

#include <cstdio>

namespace TargetTuningValues {

// Writes the input to a file, loads it into a fresh tree, then walks the cursor with all branches
// open, walks back under a filter, and writes out values and open branches. Load comes first
// because the later calls work on what it built.
void Run(const std::string& input)
{
    TuningControl control;
    control.Load(Fuzz::WriteInputFile(input, "values.txt"), 2);
    control.SetAllOpen(true);
    control.MoveCursor(3);
    control.GetFilter().SetText("A.");
    control.MoveCursor(-1);
    // Static, so one handle serves all inputs of the process instead of one being opened per run.
    static std::FILE* const sink = std::fopen("NUL", "w");
    control.GetRoot().WriteValues(sink, std::string());
    control.GetRoot().WriteOpenBranches(sink, std::string());
    control.IsModified();
}

const Fuzz::Registration Registered({"tuning-values", Fuzz::Format::Text,
        {"Velmora 3D/Resources/VALUES.TXT", "tests/StorageSettings/Data/values.txt"}, Run,
        {".", "a.", "[]", ";", "#", "%", "(", ")", "<", ">", ",", "{", "}", "=", "inf", "(int)", "(bool)", "(-3)",
                "{on = 1}", "<0, 1>", "\\", "/", "\n%a\n", "\n(a.b)\n"},
        256 * 1024});

} // namespace TargetTuningValues
