// The sound tests' entry: the sound card's output goes to a file the tests can
// read (ALSA's configuration in HOME, written before anything opens the card),
// and the global clock runs in fixed steps the tests advance.
#include "AudioSink.h"
#include "RequiredDevices.h"

#include "Utils/Timer.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    // Under the harness the sink is part of the machine: without it the sound would go nowhere the tests can
    // hear, and a sound test that cannot hear proves nothing.
    if (!TestSupport::AudioSink::Install() && TestSupport::DevicesRequired()) {
        std::fprintf(stderr, "The sound card's file sink could not be installed (VELMORA_TEST_HOME)\n");
        return 1;
    }
    SetTimerTestingMode();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
