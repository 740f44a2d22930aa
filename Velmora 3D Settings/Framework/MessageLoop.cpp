// The preview's message loop; a GetMessage error is skipped, not taken as the end.
#include "Framework/MessageLoop.h"

int RunMessageLoop()
{
    MSG Message;
    for (;;) {
        const BOOL nResult = GetMessageA(&Message, nullptr, 0, 0);
        if (nResult == 0) return static_cast<int>(Message.wParam);
        if (nResult == -1) continue;
        TranslateMessage(&Message);
        DispatchMessageA(&Message);
    }
}
