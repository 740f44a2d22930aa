// The stand-in player's run.
#include "StandInPlayer.h"

#include <cstdio>
#include <cstdlib>

int RunStandInPlayer()
{
    char szFolder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, szFolder);
    if (FILE* pFile = fopen(getenv(kStandInReportVariable), "wb")) {
        fprintf(pFile, "%s\n%s\n", szFolder, GetCommandLineA());
        fclose(pFile);
    }
    HANDLE hStarted = OpenEventA(EVENT_MODIFY_STATE, FALSE, kStandInStartedEvent);
    HANDLE hFinish = OpenEventA(SYNCHRONIZE, FALSE, kStandInFinishEvent);
    if (hStarted) SetEvent(hStarted);
    // The test normally lets it go at once; the bound keeps a failed test from leaving it behind.
    if (hFinish) WaitForSingleObject(hFinish, 60000);
    if (hStarted) CloseHandle(hStarted);
    if (hFinish) CloseHandle(hFinish);
    return 0;
}
