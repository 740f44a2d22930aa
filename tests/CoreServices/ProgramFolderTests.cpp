#include "Utils/ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(ProgramFolder, EndsWithItsBackslashAndHoldsTheProgram)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('\\', folder.back());
    EXPECT_EQ(folder + "CoreServicesTests.exe", ProgramPath());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(ProgramPath().c_str())) << ProgramPath();

    const std::wstring wide = ProgramFolderW();
    EXPECT_EQ(std::wstring(folder.begin(), folder.end()), wide) << "the build folder's name is plain ASCII";
    EXPECT_EQ(wide + L"CoreServicesTests.exe", ProgramPathW());
}

} // namespace
