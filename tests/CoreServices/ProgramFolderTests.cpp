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

namespace {

TEST(ProgramFolder, AFileBesideTheProgramIsNamedInItsFolderNeverTheCurrentOne)
{
    struct Case {
        const char* what;
        std::wstring folder;
        std::string name;
        std::string ansi;
        std::wstring wide;
    };
    const Case cases[] = {
            {"a name in the folder", L"C:\\Program Files\\Velmora\\", "logo.jpg",
                    "C:\\Program Files\\Velmora\\logo.jpg", L"C:\\Program Files\\Velmora\\logo.jpg"},
            {"a name under a subfolder", L"C:\\P\\", "Scene\\units.textures", "C:\\P\\Scene\\units.textures",
                    L"C:\\P\\Scene\\units.textures"},
            {"a full path stays", L"C:\\P\\", "D:\\Scenes\\forest.textures", "D:\\Scenes\\forest.textures",
                    L"D:\\Scenes\\forest.textures"},
            {"a network path stays", L"C:\\P\\", "\\\\server\\share\\a.fnt", "\\\\server\\share\\a.fnt",
                    L"\\\\server\\share\\a.fnt"},
            {"an unknown folder names nothing", L"", "newfont.fnt", "", L""},
            // A best-fit spelling (a full-width backslash as a backslash, a stroked L as an L) names another folder;
            // these folders are not there, so they have no short name either.
            {"a full-width backslash", L"C:\\P\uFF3Cx\\", "a.dll", "", L"C:\\P\uFF3Cx\\a.dll"},
            {"a letter with a stroke", L"C:\\\u0141odz\\", "a.dll", "", L"C:\\\u0141odz\\a.dll"},
            {"an empty name names nothing", L"C:\\P\\", "", "", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.ansi, PathInFolder(c.folder, c.name));
        EXPECT_EQ(c.wide, PathInFolderW(c.folder, c.name));
    }
    EXPECT_EQ(ProgramFolder() + "values.txt", ProgramFolderPath("values.txt"));
    EXPECT_EQ(ProgramFolderW() + L"values.txt", ProgramFolderPathW("values.txt"));
}

// A folder whose name has no ANSI form (a CJK character under a Western code page) is named by its short form, so the
// ANSI file calls still reach the file in it.
TEST(ProgramFolder, AFolderWithoutAnAnsiNameIsReachedByItsShortName)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    const std::wstring folder = std::wstring(temp) + L"velmora-\x4E2D\x6587-folder\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"values.txt";
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    CloseHandle(handle);

    const std::string path = PathInFolder(folder, "values.txt");
    EXPECT_FALSE(path.empty());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path;
    EXPECT_EQ(folder + L"values.txt", PathInFolderW(folder, "values.txt"));
    EXPECT_EQ("", PathInFolder(std::wstring(temp) + L"velmora-\x4E2D-missing\\", "values.txt"))
            << "a folder that is not there has no short name";

    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

} // namespace
