// The "/TESTINGMODE=shots,start,interval" switch of the player's command line.
#pragma once

#include <windows.h>

#include <string>

struct TestingModeNumbers {
    DWORD shots;
    DWORD startSeconds;    // before the first shot
    DWORD intervalSeconds; // between shots
};

// Searches the whole command line for the switch; false when it is absent or incomplete.
bool ParseTestingModeSwitch(const std::string& commandLine, TestingModeNumbers& numbers);
