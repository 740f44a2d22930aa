// The sound tests' entry: the sound card's output goes to a file the tests can
// read (ALSA's configuration in HOME, written before anything opens the card),
// and the global clock runs in fixed steps the tests advance.
#include "AudioSink.h"

#include "Utils/Timer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestSupport::AudioSink::Install();
    SetTimerTestingMode();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
