// A small application on the framework, run in a child process with the testing-mode switch: it
// renders a coloured frame, notes at which frame each screenshot file appeared and at what time of
// the testing clock, and writes that to "frames.txt" in its folder when it cleans up.
#pragma once

constexpr const char kTestingRunAppSwitch[] = "--testing-run-app";

int RunTestingRunApp(const char* commandLine);
