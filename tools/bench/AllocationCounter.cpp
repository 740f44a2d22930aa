// The allocation counter: the program module's imports of the C library's
// malloc, calloc and realloc replaced by calls that count, on the thread that
// draws, before calling the original (operator new allocates through malloc).
#include <windows.h>

#include <cstdlib>

#include "FrameRecorder.h"
#include "ImportPatch.h"
#include "PlatformCallTimers.h"

namespace {

FrameRecorder* g_pAllocationRecorder = nullptr;
DWORD g_drawingThread = 0;

decltype(&::malloc) g_malloc = nullptr;
decltype(&::calloc) g_calloc = nullptr;
decltype(&::realloc) g_realloc = nullptr;

void Count()
{
    // The sound threads allocate too; the recorder is the drawing thread's alone.
    if (GetCurrentThreadId() == g_drawingThread) g_pAllocationRecorder->NoteAllocation();
}

void* CountedMalloc(size_t size)
{
    Count();
    return g_malloc(size);
}

void* CountedCalloc(size_t count, size_t size)
{
    Count();
    return g_calloc(count, size);
}

void* CountedRealloc(void* block, size_t size)
{
    Count();
    return g_realloc(block, size);
}

const ImportHook kAllocationHooks[] = {
        {"malloc", reinterpret_cast<void**>(&g_malloc), reinterpret_cast<void*>(&CountedMalloc)},
        {"calloc", reinterpret_cast<void**>(&g_calloc), reinterpret_cast<void*>(&CountedCalloc)},
        {"realloc", reinterpret_cast<void**>(&g_realloc), reinterpret_cast<void*>(&CountedRealloc)},
};

} // namespace

void CountAllocations(void* module, FrameRecorder& recorder)
{
    g_pAllocationRecorder = &recorder;
    g_drawingThread = GetCurrentThreadId();
    for (const char* runtime : {"msvcrt.dll", "ucrtbase.dll"})
        PatchImports(module, runtime, kAllocationHooks, sizeof(kAllocationHooks) / sizeof(kAllocationHooks[0]));
}
