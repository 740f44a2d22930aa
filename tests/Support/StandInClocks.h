// Clocks a test sets: a hardware clock under the framework's global timer
// (CGlobalRealTimer<TestSupport::ManualHardwareClock>, the scene's clock) and
// the application's real-time clock.
#pragma once

#include "Utils/Timer.h"

namespace TestSupport {

// The hardware clock a CGlobalRealTimer made on it reads; one for the process.
struct ManualHardwareClock {
    static inline double now = 0.0;
    double GetTime() { return now; }
};

// The application's real-time clock as the test sets it; the framework's SetTime moves it as it would the real one.
class StandInRealTime : public CTimer {
public:
    double now = 0.0;
    double GetTime() override { return now; }
    void SetTime(float time) override { now = time; }
};

} // namespace TestSupport
