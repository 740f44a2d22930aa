#include "ChildProcess.h"
#include "Utils/CappedFileRead.h"
#include "Utils/AnsiText.h"
#include "Utils/ProgramFolder.h"
#include "Utils/Storage/DiskStorage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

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

TEST(ProgramFolder, AnAnsiNameIsExactInTheCodePageOrNone)
{
    const struct {
        const char* what;
        std::wstring wide;
        unsigned codePage;
        std::string narrow;
    } cases[] = {
            {"Western", L"C:\\M\xFCsic\\a.ogg", 1252, "C:\\M\xFCsic\\a.ogg"},
            {"Western, a full-width backslash", L"C:\\a\xFF3C" L"b", 1252, ""},
            {"Western, CJK", L"C:\\\x4E2D", 1252, ""},
            {"UTF-8", L"C:\\M\xFCsic\\\x4E2D\\\xFF3C.ogg", 65001,
                    "C:\\M\xC3\xBCsic\\\xE4\xB8\xAD\\\xEF\xBC\xBC.ogg"},
            {"UTF-8, a lone surrogate", L"C:\\\xD800.ogg", 65001, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.narrow, ExactInCodePage(c.wide, c.codePage));
    }
}

// Full-width letters with a full-width backslash (whose best-fit spelling is a backslash) and Cyrillic: no ANSI form
// under a Western code page.
const wchar_t kNoAnsiFolder[] = L"velmora-\xFF36\xFF45\xFF4C\xFF3C\xFF4D\xFF4F\xFF52\xFF41-\x041B\x0435\x0441";

// Run as a copy of this program in that folder, with "Leaves.txt" beside it.
TEST(ProgramFolderChild, DISABLED_FindsTheFilesBesideIt)
{
    ASSERT_NE(std::wstring::npos, ProgramFolderW().find(kNoAnsiFolder));
    // The wide calls: the storage the player mounts its folder with, and the capped reads of fonts and pictures.
    Storage::CDiskStorage folder;
    folder.SetRoot(ProgramFolderW());
    std::vector<std::string> names;
    EXPECT_TRUE(folder.FindFiles(".*\\.txt", &names));
    EXPECT_EQ(std::vector<std::string> {"Leaves.txt"}, names);
    Storage::IStorageFile* file = folder.OpenFile("Leaves.txt");
    ASSERT_NE(nullptr, file);
    std::string text(file->GetSize(), '\0');
    EXPECT_TRUE(file->Read(&text[0], uint32_t(text.size())));
    folder.CloseFile(file);
    EXPECT_EQ("beside", text);
    EXPECT_GT(folder.GetModificationTime("Leaves.txt"), 0);
    std::vector<unsigned char> bytes;
    EXPECT_EQ(CappedRead::Read, ReadCappedFile(ProgramFolderPathW("Leaves.txt"), 100, bytes));

    // The calls with no wide form: the short name, never a best-fit spelling of the long one.
    const std::string ansi = ProgramFolder();
    ASSERT_FALSE(ansi.empty());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((ansi + "Leaves.txt").c_str())) << ansi;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(ProgramPath().c_str())) << ProgramPath();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(ProgramFolderPath("Leaves.txt").c_str()));
}

// A user's folder need not have an ANSI name: a program copied there finds the files beside it.
TEST(ProgramFolder, AProgramInAFolderWithoutAnAnsiNameFindsTheFilesBesideIt)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    const std::wstring folder = std::wstring(temp) + kNoAnsiFolder + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring program = folder + L"CoreServicesTests.exe";
    const std::wstring leaves = folder + L"Leaves.txt";
    ASSERT_TRUE(CopyFileW(ProgramPathW().c_str(), program.c_str(), FALSE));
    const HANDLE handle = CreateFileW(leaves.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    DWORD written = 0;
    WriteFile(handle, "beside", 6, &written, nullptr);
    CloseHandle(handle);

    EXPECT_EQ(0, RunChildTest("ProgramFolderChild.DISABLED_FindsTheFilesBesideIt", std::string(), program));

    DeleteFileW(program.c_str());
    DeleteFileW(leaves.c_str());
    RemoveDirectoryW(folder.c_str());
}

} // namespace
