// The test program doubles as the small processes that the single-instance
// tests start: a running instance, and a newer one that tries to take over.
#include "InstanceRoles.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strncmp(argv[1], "--instance-", 11) == 0) return RunInstanceRole(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
