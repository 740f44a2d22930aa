// A check of a whole test program: nothing its cases ran wrote to ExternLog or opened a file for it, looked at once
// every case has run (a failure there fails the program). Registered once a program:
//     const auto* const kExternLogCheck = TestSupport::CheckExternLogUntouchedAtTheEnd();
#pragma once

#include "Utils/ExternLog.h"

#include <gtest/gtest.h>

namespace TestSupport {

class ExternLogUntouched : public ::testing::Environment {
public:
    void TearDown() override
    {
        EXPECT_EQ("", ExternLog.GetText()) << "ExternLog was written to";
        EXPECT_FALSE(ExternLog.IsFileOpen()) << "ExternLog opened a file";
    }
};

inline ::testing::Environment* CheckExternLogUntouchedAtTheEnd()
{
    return ::testing::AddGlobalTestEnvironment(new ExternLogUntouched);
}

} // namespace TestSupport
