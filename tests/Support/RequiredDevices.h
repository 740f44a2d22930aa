#pragma once

// What a test needs of its machine: a window, Direct3D, a device, a sound card.
// Run by hand without a display, a test skips for want of it; under the harness
// (ctest sets VELMORA_REQUIRE_DEVICES) they are always there, so a missing one
// means a broken harness and fails the test instead of passing it as skipped.

#include <gtest/gtest.h>

namespace TestSupport {

// True under the harness: a missing device fails the test.
bool DevicesRequired();

} // namespace TestSupport

// Ends the test for want of a device: skipped by hand, failed under the harness.
// Stream the reason into it as into GTEST_SKIP().
#define SKIP_OR_FAIL_WITHOUT_DEVICE()                                                                                  \
    return GTEST_MESSAGE_("No device",                                                                                 \
            ::TestSupport::DevicesRequired() ? ::testing::TestPartResult::kFatalFailure                                \
                                             : ::testing::TestPartResult::kSkip)
