// The wait for a job queue's answers that delivers them as they come (PostedJobQueue.h).
#include "PostedJobQueue.h"

bool DeliverPostedUntilSet(HWND hWindow, UINT nMessage, HANDLE hDone, DWORD nTimeoutMs)
{
    const DWORD nStart = GetTickCount();
    for (;;) {
        MSG Message;
        while (PeekMessageA(&Message, hWindow, nMessage, nMessage, PM_REMOVE)) DispatchMessageA(&Message);
        if (WaitForSingleObject(hDone, 0) == WAIT_OBJECT_0) {
            while (PeekMessageA(&Message, hWindow, nMessage, nMessage, PM_REMOVE)) DispatchMessageA(&Message);
            return true;
        }
        const DWORD nElapsed = GetTickCount() - nStart;
        if (nElapsed >= nTimeoutMs) return false;
        MsgWaitForMultipleObjects(1, &hDone, FALSE, nTimeoutMs - nElapsed, QS_POSTMESSAGE);
    }
}
