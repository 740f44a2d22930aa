// A module's import table entries replaced by name, for the benchmark's timers
// and counters of what the program calls outside the device.
#include "ImportPatch.h"

#include <windows.h>

#include <cstring>

// Walks the import descriptors of a loaded image; offsets stored in the headers are relative to
// the load address, so each is added to base. A null module or an image without imports is left
// alone.
void PatchImports(void* module, const char* dllName, const ImportHook* hooks, unsigned hookCount)
{
    BYTE* base = static_cast<BYTE*>(module);
    if (!base) return;
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dllName) != 0) continue;
        // Loading overwrites the FirstThunk table with addresses, so the names can only be read
        // from this parallel table; a descriptor without one is passed over.
        if (!entry->OriginalFirstThunk) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = reinterpret_cast<const char*>(
                    reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            for (unsigned i = 0; i < hookCount; ++i) {
                const ImportHook& hook = hooks[i];
                if (std::strcmp(name, hook.name) != 0) continue;
                void** slot = reinterpret_cast<void**>(&slots->u1.Function);
                // Patching twice would store the replacement as its own original, and calling
                // through it would then recurse without end.
                if (*slot == hook.replacement) break;
                DWORD protection = 0;
                // Import tables are often read-only, so the page is opened for the write and its
                // former protection put back afterwards.
                if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection)) break;
                *hook.original = *slot;
                *slot = hook.replacement;
                VirtualProtect(slot, sizeof(void*), protection, &protection);
                break;
            }
        }
    }
}
