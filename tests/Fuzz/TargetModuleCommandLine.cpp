// The module's command line as Windows passes it: program name, then a switch
// and perhaps a window number.

#include "FuzzTarget.h"

#include "CommandLine.h"

namespace TargetModuleCommandLine {

void Run(const std::string& input)
{
    ParseModuleCommandLine(input.c_str());
}

const Fuzz::Registration Registered({"module-command-line", Fuzz::Format::Text, {}, Run,
        {"/", "-", "\"", " ", "/s", "/c:", "/p ", "/a ", "/t", "2147483647", "99999999999999999999"}, 4 * 1024});

} // namespace TargetModuleCommandLine
