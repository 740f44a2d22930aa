// Screenshots: the numbered file name in the pictures folder and the error texts.
#include "Graphics/Screenshot.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Works in the real pictures folder of the user, so each file a test makes there is recorded in
// created and deleted again in TearDown, also when an expectation failed.
class ScreenshotNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pictures[MAX_PATH] = {};
        // The last argument asks for the folder to be created if it does not exist. A failed
        // assertion in SetUp keeps the test body from running with an empty folder.
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, pictures, CSIDL_MYPICTURES, TRUE));
        folder = std::string(pictures) + "\\";
    }
    void TearDown() override
    {
        for (const std::string& file : created) DeleteFileA(file.c_str());
    }
    void Touch(const std::string& prefix, int number)
    {
        char name[64];
        std::snprintf(name, sizeof(name), " Screenshot %02i.jpg", number);
        const std::string path = folder + prefix + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        // Leaves Touch before the path is recorded, so created holds only files that were opened.
        ASSERT_NE(file, nullptr) << path;
        std::fclose(file);
        created.push_back(path);
    }

    std::string folder;
    std::vector<std::string> created;
};

TEST_F(ScreenshotNameTest, TakesTheFirstFreeNumber)
{
    EXPECT_EQ(GetScreenshotFileName("ShotA"), folder + "ShotA Screenshot 01.jpg");
    Touch("ShotA", 1);
    Touch("ShotA", 2);
    EXPECT_EQ(GetScreenshotFileName("ShotA"), folder + "ShotA Screenshot 03.jpg");
    // Numbers 1 and 3 are taken, so the gap at 2 is filled: the search does not go on from the
    // highest number.
    Touch("ShotB", 1);
    Touch("ShotB", 3);
    EXPECT_EQ(GetScreenshotFileName("ShotB"), folder + "ShotB Screenshot 02.jpg");
}

TEST_F(ScreenshotNameTest, APercentSignInTheNameIsTakenLiterally)
{
    // A name used as a format string would have its "%s" replaced or read a missing argument.
    EXPECT_EQ(GetScreenshotFileName("100%s Velmora"), folder + "100%s Velmora Screenshot 01.jpg");
}

TEST(Screenshot, ANullDeviceIsRefusedBeforeAnythingElse)
{
    try {
        // FAIL returns from the test, so the second half runs only after the expected exception
        // was caught.
        Screenshot(0, false, nullptr, "Velmora", nullptr);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Function \"Screenshot\": LPDIRECT3DDEVICE9 lpDevice is NULL.");
    }
    try {
        ThrowScreenshotWriteError("C:\\x.jpg");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Function \"Screenshot\": Could not write all data to file \"C:\\x.jpg\".");
    }
}

} // namespace
