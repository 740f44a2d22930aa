// A program for the harness's own test (harness-test.sh). Its arguments, in order:
//   --window       makes a window (the first one makes Wine start its desktop process)
//   --set NAME     sets the named (manual-reset) event NAME
//   --wait NAME    waits up to five minutes for the named event NAME (Wine starts slowly on a loaded machine)
//   --print TEXT   prints TEXT as a line
//   --gtest_...    ignored: a GoogleTest flag, so the harness treats the run as a GoogleTest program's
// Exit status 0 when every step succeeded.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    HWND window = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--window")) {
            const DWORD asked = GetTickCount();
            window = CreateWindowExA(0, "STATIC", "harness", WS_POPUP | WS_VISIBLE, 0, 0, 32, 32, nullptr, nullptr,
                    GetModuleHandleA(nullptr), nullptr);
            if (!window) {
                std::printf("no window (%lu) after %lu ms\n", GetLastError(), GetTickCount() - asked);
                return 1;
            }
            std::printf("window made\n");
        } else if (i + 1 < argc && !std::strcmp(argv[i], "--print")) {
            std::printf("%s\n", argv[++i]);
        } else if (!std::strncmp(argv[i], "--gtest_", 8)) {
        } else if (i + 1 < argc && (!std::strcmp(argv[i], "--set") || !std::strcmp(argv[i], "--wait"))) {
            // The handle stays open until the program ends: the event lives on for a program that opens it later.
            HANDLE event = CreateEventA(nullptr, TRUE, FALSE, argv[i + 1]);
            const bool set = argv[i][2] == 's';
            const bool done = event && (set ? SetEvent(event) : WaitForSingleObject(event, 300000) == WAIT_OBJECT_0);
            std::printf("%s %s: %s\n", set ? "set" : "waited for", argv[i + 1], done ? "yes" : "no");
            if (!done) return 1;
            ++i;
        } else {
            std::printf("unknown argument %s\n", argv[i]);
            return 2;
        }
        std::fflush(stdout);
    }
    if (window) DestroyWindow(window);
    return 0;
}
