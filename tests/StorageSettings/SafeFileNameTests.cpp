// Names from files made into one file or folder name: whatever a scene's object name holds, the result stays one
// name inside the folder it is joined to.
#include "Utils/SafeFileName.h"

#include <gtest/gtest.h>

#include <string>

TEST(SafeFileNamePart, EveryNameBecomesOneNameInsideItsFolder)
{
    struct Case {
        std::string name;
        std::string safe;
    };
    const Case cases[] = {
            {"Pine01_Leaves", "Pine01_Leaves"},
            {"Birke \xC3\xA4 02.x", "Birke \xC3\xA4 02.x"}, // letters beyond ASCII and single dots stay
            {"..\\..\\X", "______X"},
            {"../../X", "______X"},
            {"...", "__."},
            {"C:\\Windows\\System32", "C__Windows_System32"},
            {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
            {std::string("tab\there\x01\x1F", 10), "tab_here__"},
            {"", "_"},
            {"CON", "_CON"},
            {"nul.txt", "_nul.txt"},
            {"CON .dds", "_CON .dds"},
            {"COM1", "_COM1"},
            {"lpt9.log", "_lpt9.log"},
            {"COM0", "COM0"},
            // Windows takes the superscript digits one to three as port numbers, in the ANSI code page and in UTF-8.
            {"COM\xB9.ogg", "_COM\xB9.ogg"},
            {"lpt\xB3", "_lpt\xB3"},
            {"LPT\xC2\xB2.txt", "_LPT\xC2\xB2.txt"},
            {"COM\xB4", "COM\xB4"},
            {"CONSOLE", "CONSOLE"},
            {"CON:", "CON_"}, // with the colon gone it names no device
            {std::string(4096, 'x'), std::string(kMaxSafeFileNameLength, 'x')},
            // A ".." across the cut leaves no dot pair at the end.
            {std::string(kMaxSafeFileNameLength - 1, 'x') + "..\\y", std::string(kMaxSafeFileNameLength - 1, 'x') + "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size() > 40 ? c.name.substr(0, 40) + "..." : c.name);
        const std::string safe = SafeFileNamePart(c.name);
        EXPECT_EQ(safe, c.safe);
        EXPECT_LE(safe.size(), kMaxSafeFileNameLength + 1); // the cut, and a '_' before a device name
        EXPECT_EQ(safe.find_first_of("\\/:*?\"<>|"), std::string::npos);
        EXPECT_EQ(safe.find(".."), std::string::npos);
        EXPECT_FALSE(IsDeviceFileName(safe));
    }
}

// The drive or share a name from the root is taken on.
TEST(PathRoot, IsTheDriveOrShareAFullPathStartsOn)
{
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
            {"D:\\lists\\mix.m3u", "D:"},
            {"d:mix.m3u", "d:"},
            {"\\\\nas\\songs\\lists\\mix.m3u", "\\\\nas\\songs"},
            {"//nas/songs/mix.m3u", "//nas/songs"},
            {"\\\\nas\\songs", "\\\\nas\\songs"},
            {"\\\\nas\\", ""},
            {"\\\\nas", ""},
            {"\\\\\\x", ""},
            {"\\lists\\mix.m3u", ""},
            {"mix.m3u", ""},
            {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.root, PathRoot(c.path));
    }
}
