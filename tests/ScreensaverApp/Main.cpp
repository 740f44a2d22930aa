// The test program doubles as the small processes that the single-instance
// tests start: a running instance, and a newer one that tries to take over.
#include "AudioSink.h"
#include "InstanceRoles.h"
#include "RequiredDevices.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strncmp(argv[1], "--instance-", 11) == 0) return RunInstanceRole(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The sound card reads its configuration once a process, when it is first opened: the file sink is in place
    // before any test opens it, so the sound tests find a device whatever ran before them.
    if (!TestSupport::AudioSink::Install() && TestSupport::DevicesRequired()) {
        std::fprintf(stderr, "The sound card's file sink could not be installed (VELMORA_TEST_HOME)\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
