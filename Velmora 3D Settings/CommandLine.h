#pragma once
// The screensaver contract's command line as the module reads it.
#include <string>

enum class ModuleMode { Configure, Preview, Run, Nothing, ChangePassword };

struct ModuleCommand {
    ModuleMode Mode = ModuleMode::Configure;
    // The decimal window handle after the switch; 0 for none.
    int nWindow = 0;
};

// Takes the process's whole command line, program name first. Any text is
// accepted; a null text reads as empty.
ModuleCommand ParseModuleCommandLine(const char* szText);
