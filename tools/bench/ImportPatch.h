#pragma once

// Replaces entries of a module's import table: each named function imported
// from the named DLL gets the replacement, and the address it held is kept
// for the replacement to call. An entry that holds its replacement already
// stays as it is.
struct ImportHook {
    const char* name;
    void** original;
    void* replacement;
};

void PatchImports(void* module, const char* dllName, const ImportHook* hooks, unsigned hookCount);
