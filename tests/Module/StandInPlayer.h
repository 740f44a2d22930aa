#pragma once
// A stand-in for the player: reports how it was started and runs until the
// test lets it end.
#include <windows.h>

#include <string>

// The variable naming the file the stand-in writes its folder and command line to.
constexpr char kStandInReportVariable[] = "VELMORA_STANDIN_PLAYER";
// Set by the stand-in once it has reported; the test sets the other to let it end.
constexpr char kStandInStartedEvent[] = "Velmora module tests: stand-in started";
constexpr char kStandInFinishEvent[] = "Velmora module tests: stand-in may finish";

int RunStandInPlayer();
