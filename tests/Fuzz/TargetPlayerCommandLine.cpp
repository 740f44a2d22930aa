// The player's command line as Windows passes it: its switches ("/w", "/a", "/SHOWNORES", "/SHOWEXCEPTION") as
// whole words, and the testing mode's "/TESTINGMODE=shots,start,interval" anywhere in it.

#include "FuzzTarget.h"

#include "D3DApplication/ScreensaverAppInclude/CommandLineSwitches.h"
#include "D3DApplication/d3dapp/TestingModeSwitch.h"

namespace TargetPlayerCommandLine {

void Run(const std::string& input)
{
    for (const char* name : {"/w", "/a", "/SHOWNORES", "/SHOWEXCEPTION"}) HasCommandLineSwitch(input, name);
    TestingModeNumbers numbers = {};
    ParseTestingModeSwitch(input, numbers);
}

const Fuzz::Registration Registered({"player-command-line", Fuzz::Format::Text, {}, Run,
        {"/TESTINGMODE=", ",", "\"", " ", "\t", "/w", "/a", "/SHOWNORES", "/SHOWEXCEPTION", "4294967296",
                "99999999999999999999"},
        64 * 1024});

} // namespace TargetPlayerCommandLine
