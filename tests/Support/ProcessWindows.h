// Another program's windows found by the process that owns them: its dialog boxes (Setup's pages, a message box),
// the player's window a key is sent to.
#pragma once

#include <windows.h>

#include <vector>

namespace TestSupport {

// Any process, for the searches below.
constexpr DWORD kAnyProcess = 0;

// The top-level windows of the class (its name in any case) that the process owns, in the system's order (top
// first); only the visible ones when visibleOnly.
std::vector<HWND> WindowsOf(DWORD process, const wchar_t* className, bool visibleOnly);
// The first visible dialog box (class "#32770") the process owns, other than `except`; null while none shows.
HWND VisibleDialogOf(DWORD process, HWND except = nullptr);

} // namespace TestSupport
