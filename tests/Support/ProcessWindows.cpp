/*
 * Walks the top-level windows with EnumWindows and gathers those that match process, class and
 * visibility; VisibleDialogOf takes the first match that is not the excepted window.
 */
#include "ProcessWindows.h"

namespace TestSupport {

std::vector<HWND> WindowsOf(DWORD process, const wchar_t* className, bool visibleOnly)
{
    // EnumWindows takes a plain function, so the callback can capture nothing, and the criteria
    // and the result list travel through its LPARAM. It returns after the last callback, so this
    // local outlives its use.
    struct Search {
        DWORD process;
        const wchar_t* className;
        bool visibleOnly;
        std::vector<HWND> found;
    } search = {process, className, visibleOnly, {}};
    EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* search = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                // A class name is at most 256 characters.
                wchar_t name[257] = {};
                GetClassNameW(window, name, 257);
                if ((search->process == kAnyProcess || owner == search->process)
                        && lstrcmpiW(name, search->className) == 0 && (!search->visibleOnly || IsWindowVisible(window)))
                    search->found.push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND VisibleDialogOf(DWORD process, HWND except)
{
    for (HWND dialog : WindowsOf(process, L"#32770", true))
        if (dialog != except) return dialog;
    return nullptr;
}

} // namespace TestSupport
