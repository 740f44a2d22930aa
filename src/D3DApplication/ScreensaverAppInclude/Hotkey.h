// One registered hotkey of the screensaver application.
#pragma once

#include <functional>
#include <string>

struct CHotkey {
    using HandlerFunction = std::function<bool(void*)>;

    int nKey;                   // virtual-key code
    int nMessage;               // window message that triggers it (WM_KEYDOWN)
    HandlerFunction Handler;    // true: the key was handled
    std::string strKeyName;     // as shown in the help ("F1", "W")
    std::string strDescription; // translated ("- Help")
    void* pParam;               // passed to the handler
};
