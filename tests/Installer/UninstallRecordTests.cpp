// The uninstaller trusts only what its record proves: a record that can't say what Setup put, or an install folder
// that is now a link or another folder, removes nothing and keeps the entry; a record naming what Setup never puts,
// or holding an entry it can't read, is walked to its end acting only on the install's own names; a Setup stopped
// half-way is removed by its record, and every half state (a stopped Setup or uninstall, a damaged record) has a way
// out that ends clean; nothing Setup did not make (a parent folder that was there, a link's target) goes.
#include "SetupRuns.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace SetupTest;

namespace {

// The fixture runs in a Wine prefix of its own (ctest), its cases one after another; the changed install folder's
// case was a fixture of its own, whose fresh prefix cost more than its one case.
class UntrustedRecord : public Installer { };

// The record lives in the registry's 32-bit view, with the uninstall entry.
const REGSAM kRecordView = KEY_WOW64_32KEY;
const std::wstring kFoldersKey = std::wstring(kUninstallKey) + L"\\Folders";

// A key's text values, to put back after a case damaged them.
using Values = std::vector<std::pair<std::wstring, std::wstring>>;

Values ReadValues(const std::wstring& key)
{
    Values values;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | kRecordView, &opened) != ERROR_SUCCESS)
        return values;
    std::vector<wchar_t> name(16384), data(4096);
    for (DWORD index = 0;; ++index) {
        DWORD nameSize = DWORD(name.size());
        DWORD dataSize = DWORD((data.size() - 1) * sizeof(wchar_t));
        std::fill(data.begin(), data.end(), L'\0');
        if (RegEnumValueW(opened, index, name.data(), &nameSize, nullptr, nullptr,
                    reinterpret_cast<BYTE*>(data.data()), &dataSize)
                != ERROR_SUCCESS)
            break;
        values.emplace_back(name.data(), data.data());
    }
    RegCloseKey(opened);
    return values;
}

void WriteValues(const std::wstring& key, const Values& values)
{
    for (const auto& value : values)
        WriteText(HKEY_LOCAL_MACHINE, key.c_str(), value.first.c_str(), value.second, kRecordView);
}

// The number the next folder takes in the record's "Folders".
std::wstring NextFolderNumber()
{
    int number = 1;
    while (ReadText(HKEY_LOCAL_MACHINE, kFoldersKey.c_str(), std::to_wstring(number).c_str(), kRecordView)
            != L"<missing>")
        ++number;
    return std::to_wstring(number);
}

// The record's "Folders" with `parent` as the first folder Setup made, before all it names: each entry and the values
// beside it ("<n>.Identity"...) one number on.
void RecordParentFirst(const std::wstring& parent)
{
    const Values folders = ReadValues(kFoldersKey);
    HKEY uninstall = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS | kRecordView, &uninstall));
    RegDeleteTreeW(uninstall, L"Folders");
    RegCloseKey(uninstall);
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kFoldersKey.c_str(), L"1", parent, kRecordView));
    for (const auto& value : folders) {
        const size_t dot = value.first.find(L'.');
        const std::wstring name = std::to_wstring(std::stoi(value.first.substr(0, dot)) + 1)
                + (dot == std::wstring::npos ? L"" : value.first.substr(dot));
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kFoldersKey.c_str(), name.c_str(), value.second, kRecordView));
    }
}

bool IsEmptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do
        empty = empty && (lstrcmpW(found.cFileName, L".") == 0 || lstrcmpW(found.cFileName, L"..") == 0);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return empty;
}

// The install folder's final path and identity as the record keeps them ("FinalPath", "FolderIdentity"), written
// when the Setup that made the record did not.
void RecordFolderFacts(const std::wstring& folder)
{
    if (ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"FolderIdentity", kRecordView) != L"<missing>") return;
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE
            | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    wchar_t finalPath[MAX_PATH * 2] = {};
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = GetFinalPathNameByHandleW(handle, finalPath, MAX_PATH * 2, 0) > 0
            && GetFileInformationByHandle(handle, &information);
    CloseHandle(handle);
    ASSERT_TRUE(known);
    std::wstring path = finalPath;
    if (path.compare(0, 4, L"\\\\?\\") == 0) path = path.substr(4);
    wchar_t identity[32] = {};
    swprintf(identity, 32, L"%08lX-%08lX%08lX", information.dwVolumeSerialNumber, information.nFileIndexHigh,
            information.nFileIndexLow);
    WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"FinalPath", path, kRecordView);
    WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"FolderIdentity", identity, kRecordView);
}

// What an uninstall that removed nothing leaves: the install whole, its entry kept.
void ExpectNothingRemoved(const std::wstring& folder)
{
    for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
    EXPECT_TRUE(Exists(SystemModule()));
    EXPECT_TRUE(Exists(StartMenuFolder() + L"\\Velmora 3D Animated Wallpaper.lnk"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, kRecordView)) << "the entry";
}

// What the uninstaller's exit 9 tells the user to do, as Setup tells it for a damaged record.
const wchar_t kDamagedRecordAdvice[] = L"delete it (your settings are kept), then run Setup again";
const wchar_t kWallpaperEntry[] = L"Velmora 3D Animated Wallpaper.lnk";
const wchar_t kSettingsEntry[] = L"Velmora 3D Screensaver Settings.lnk";

// Nothing of ours left by an uninstall of `folder`: its files and itself (but the launcher and the uninstaller that
// ran, going at the next restart), the module among the screensavers, the Start menu's entries, the entry.
void ExpectClean(const std::wstring& folder)
{
    EXPECT_TRUE(GoneOrLeftToTheRestart(folder)) << Narrow(folder);
    EXPECT_FALSE(Exists(SystemModule()));
    EXPECT_FALSE(Exists(StartMenuFolder() + L"\\" + kWallpaperEntry));
    EXPECT_FALSE(Exists(StartMenuFolder() + L"\\" + kSettingsEntry));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey, kRecordView)) << "the entry";
}

// The uninstaller run in place (as the launcher runs it) ended from outside once the player is gone: a power cut
// right after the player went stands in. The rest of the uninstall takes it some 0.3 to 0.6 s here (2026-12-16), a
// wide mark for a search paced by 1 ms waits.
void KillUninstallAfterThePlayer(const std::wstring& folder)
{
    const Started uninstall = Start(L"\"" + folder + L"\\" + kUninstallerProgram + L"\" /S _?=" + folder);
    ASSERT_TRUE(uninstall.process);
    while (Exists(folder + L"\\" + kPlayer) && WaitForSingleObject(uninstall.process, 1) == WAIT_TIMEOUT) { }
    TerminateProcess(uninstall.process, 99);
    EXPECT_EQ(99, Finish(uninstall.process, kSetupBound)) << "the uninstall ended before it was stopped";
    EXPECT_FALSE(Exists(folder + L"\\" + kPlayer));
}

// The quiet uninstall string and the launcher started plainly: each runs the uninstaller in place.
struct UninstallRun {
    const char* what;
    std::function<int()> run;
};

std::vector<UninstallRun> BothRuns(const std::wstring& folder)
{
    return {{"in place", [] { return RunQuietUninstallString(); }},
            {"plainly", [folder] { return RunUninstallerPlainly(folder, L""); }}};
}

// Without "Files", or without the player in it, the record can't tell our files from the user's: exit 9, the install
// and its entry stay, and Uninstall.log says why and what to do.
TEST_F(UntrustedRecord, ADamagedOrMissingRecordRemovesNothingKeepsTheEntryAndSaysWhy)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    const Values files = ReadValues(kFilesKey);
    ASSERT_FALSE(files.empty());
    const struct {
        const char* what;
        std::function<void()> damage;
    } damages[] = {
            {"no Files key", [] { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kFilesKey, kRecordView, 0); }},
            {"no value for the player",
                    [&] {
                        DeleteValue(HKEY_LOCAL_MACHINE, kFilesKey, (folder + L"\\" + kPlayer).c_str(),
                                kRecordView);
                    }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        damage.damage();
        for (const UninstallRun& run : BothRuns(folder)) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(9, run.run());
            ExpectNothingRemoved(folder);
            // The uninstaller's log; without Files, the launcher's own (it has no record to judge the uninstaller by).
            const std::wstring log = ReadUninstallLog(folder) + TakeSilentLogs();
            EXPECT_NE(std::wstring::npos, log.find(L"damaged or missing")) << Narrow(log);
            EXPECT_NE(std::wstring::npos, log.find(kDamagedRecordAdvice)) << Narrow(log);
            RemoveTree(folder + L"\\Uninstall.log");
        }
        WriteValues(kFilesKey, files);
    }
    ASSERT_EQ(0, RunUninstallerPlainly(folder, L"/PURGE")) << "the record whole again";
    EXPECT_TRUE(GoneOrLeftToTheRestart(folder));
    EXPECT_FALSE(Registered());
}

// Setup stopped while putting Background.bmp (its entry "pending", half of it written): the uninstall removes the
// half install whole. A "pending" entry outside the install folder was never Setup's to put: it stays, named in the
// log, the folder's only file.
TEST_F(UntrustedRecord, AHalfInstallIsRemovedByItsRecordPendingFilesIncluded)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    const std::wstring picture = folder + L"\\Background.bmp", mine = L"C:\\Docs\\mine.txt";
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"State", L"installing", kRecordView));
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kFilesKey, picture.c_str(), L"pending", kRecordView));
    ASSERT_TRUE(WriteFile(picture, "BM half a pict"));
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Docs", nullptr));
    ASSERT_TRUE(WriteFile(mine, "mine"));
    ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kFilesKey, mine.c_str(), L"pending", kRecordView));

    EXPECT_EQ(0, RunUninstallerPlainly(folder, L"/PURGE"));
    for (const std::wstring& file : kInstalledFiles)
        EXPECT_TRUE(GoneOrLeftToTheRestart(folder + L"\\" + file)) << Narrow(file);
    EXPECT_NE(std::wstring::npos, ReadUninstallLog(folder).find(mine));
    EXPECT_FALSE(Exists(SystemModule()));
    EXPECT_FALSE(Registered());
    EXPECT_EQ("mine", ReadWholeFile(mine));
}

// Entries Setup never writes, planted in the record: each is left alone and named in Uninstall.log, and the walk goes
// on to remove the rest of the install; an entry it can't read (a name longer than its strings) does not stop it,
// and a recorded file grown to a sparse 1 TiB is judged changed by its size, never read (the bound is the overall
// guard of every run, minutes).
TEST_F(UntrustedRecord, TheUninstallerActsOnlyOnTheNamesSetupPutsAndWalksPastWhatItCantRead)
{
    ASSERT_EQ(0, RunSetup(L""));
    const std::wstring folder = DefaultFolder();
    const std::wstring notepad = SpecialFolder(CSIDL_SYSTEM) + L"\\notepad.exe";
    const std::string notepadBytes = ReadWholeFile(notepad);
    ASSERT_FALSE(notepadBytes.empty());
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Docs", nullptr));
    ASSERT_TRUE(WriteFile(L"C:\\Docs\\letter.txt", "a letter"));
    ASSERT_TRUE(WriteFile(L"C:\\Docs\\notes.txt", "notes"));
    const std::wstring leaves = folder + L"\\Leaves.txt", units = folder + L"\\units.SSS";
    ASSERT_TRUE(WriteFile(leaves, "my own groups"));
    // All users' Music: the current user's is, in a test prefix, a link to the Unix home.
    const std::wstring music = SpecialFolder(CSIDL_COMMON_MUSIC);
    const bool musicEmpty = IsEmptyFolder(music);
    const std::wstring longName = L"C:\\" + std::wstring(16000, L'a');
    const LONGLONG tebibyte = LONGLONG(1) << 40;

    const struct {
        const char* what;
        std::wstring key, name, data;
        // What the log names it by, and whether it is as it was.
        std::wstring logged;
        std::function<bool()> untouched;
    } planted[] = {
            {"another program's file with its hash", kFilesKey, notepad, Fingerprint(notepad), notepad,
                    [&] { return ReadWholeFile(notepad) == notepadBytes; }},
            {"a document with its hash", kFilesKey, L"C:\\Docs\\letter.txt", Fingerprint(L"C:\\Docs\\letter.txt"),
                    L"C:\\Docs\\letter.txt", [] { return ReadWholeFile(L"C:\\Docs\\letter.txt") == "a letter"; }},
            {"a wildcard", kFilesKey, L"C:\\Docs\\*.txt", L"", L"C:\\Docs\\*.txt",
                    [] { return ReadWholeFile(L"C:\\Docs\\notes.txt") == "notes"; }},
            {"an empty hash for a file it can't read", kFilesKey, leaves, L"", leaves,
                    [&] { return ReadWholeFile(leaves) == "my own groups"; }},
            {"a name longer than its strings", kFilesKey, longName, L"1 x", longName.substr(0, 150),
                    [] { return true; }},
            {"a file grown to a sparse 1 TiB", kFilesKey, units, Fingerprint(units), units,
                    [&] { return FileSize(units) == tebibyte; }},
            {"the Music folder among the folders Setup made", kFoldersKey, NextFolderNumber(), music, music,
                    [&] { return Exists(music); }},
    };
    for (const auto& plant : planted) {
        SCOPED_TRACE(plant.what);
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, plant.key.c_str(), plant.name.c_str(), plant.data, kRecordView));
    }
    ASSERT_TRUE(GrowSparse(units, tebibyte));
    // Held open without read sharing: the uninstaller can't read it.
    HANDLE held = CreateFileW(leaves.c_str(), GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);

    EXPECT_EQ(0, RunUninstallerPlainly(folder, L"/PURGE"));
    CloseHandle(held);
    const std::wstring log = ReadUninstallLog(folder);
    for (const auto& plant : planted) {
        SCOPED_TRACE(plant.what);
        EXPECT_TRUE(plant.untouched());
        EXPECT_NE(std::wstring::npos, log.find(plant.logged)) << Narrow(log);
    }
    EXPECT_TRUE(musicEmpty) << "an empty Music folder is the one RMDir would take";
    for (const wchar_t* file : {kPlayer, kModule, L"Background.bmp", kUninstaller, kUninstallerProgram})
        EXPECT_TRUE(GoneOrLeftToTheRestart(folder + L"\\" + file)) << Narrow(file);
    EXPECT_FALSE(Exists(SystemModule()));
    EXPECT_FALSE(Registered());
}

// Every half state an install can be left in has one way out that ends clean: a Setup stopped while putting the module
// among the screensavers or a Start-menu entry (its entry "pending": never finished, so never "changed since"), removed
// by the uninstaller; an uninstall stopped right after the player went, finished by the uninstaller run again, or by
// Setup run again in its folder or into another; a damaged record (exit 9), whose advice, followed, ends in a clean
// install. A row whose way out is an install leaves it to the next row.
TEST_F(UntrustedRecord, EveryHalfStateHasAWayOutThatEndsClean)
{
    const std::wstring other = L"C:\\Other";
    std::wstring installed;
    const auto markPending = [&](const std::wstring& path) {
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"State", L"installing", kRecordView));
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kFilesKey, path.c_str(), L"pending", kRecordView));
    };
    const auto uninstall = [&] {
        EXPECT_EQ(0, RunUninstallerPlainly(installed, L"/PURGE"));
        EXPECT_EQ(std::wstring::npos, ReadUninstallLog(installed).find(L"\\")) << Narrow(ReadUninstallLog(installed));
        ExpectClean(installed);
        installed.clear();
    };
    const struct {
        const char* what;
        std::function<void()> leave, wayOut;
    } rows[] = {
            {"the module among the screensavers pending", [&] { markPending(SystemModule()); }, uninstall},
            {"a Start-menu entry pending", [&] { markPending(StartMenuFolder() + L"\\" + kWallpaperEntry); },
                    uninstall},
            {"an uninstall stopped, then the uninstaller again", [&] { KillUninstallAfterThePlayer(installed); },
                    uninstall},
            {"an uninstall stopped, then Setup in its folder", [&] { KillUninstallAfterThePlayer(installed); },
                    [&] {
                        EXPECT_EQ(0, RunSetup(L""));
                        ExpectInstalled(installed, "en");
                    }},
            {"an uninstall stopped, then Setup into another folder", [&] { KillUninstallAfterThePlayer(installed); },
                    [&] {
                        EXPECT_EQ(0, RunSetup(L"/D=" + other));
                        ExpectInstalled(other, "en");
                        EXPECT_FALSE(Exists(installed)) << "the rest of the uninstalled install";
                        installed = other;
                    }},
            {"a damaged record, its advice followed",
                    [&] {
                        ASSERT_TRUE(DeleteValue(HKEY_LOCAL_MACHINE, kFilesKey,
                                (installed + L"\\" + kPlayer).c_str(), kRecordView));
                        EXPECT_EQ(9, RunQuietUninstallString());
                    },
                    [&] {
                        const std::wstring log = ReadUninstallLog(installed);
                        EXPECT_NE(std::wstring::npos, log.find(kDamagedRecordAdvice)) << Narrow(log);
                        RemoveTree(installed);
                        EXPECT_EQ(0, RunSetup(L""));
                        installed = DefaultFolder();
                        ExpectInstalled(installed, "en");
                    }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (installed.empty()) {
            ASSERT_EQ(0, RunSetup(L""));
            installed = DefaultFolder();
        }
        row.leave();
        row.wayOut();
    }
    uninstall();
}

// Only what Setup made goes, by Setup removing a half install in another folder and by the uninstaller: a "Folders"
// entry naming the install folder's parent that was there before Setup (recorded first, as a parent Setup made would
// be) stays, and is never left to the next restart; Leaves.txt replaced by a link to the user's identical copy (a Unix
// link under Wine, which shows no reparse mark for a file) is never deleted through.
TEST_F(UntrustedRecord, NothingSetupDidNotMakeIsRemovedThroughTheRecord)
{
    const auto halfInstall = [] {
        ASSERT_TRUE(WriteText(HKEY_LOCAL_MACHINE, kUninstallKey, L"State", L"installing", kRecordView));
    };
    const std::wstring games = L"C:\\Games", other = L"C:\\Other";
    ASSERT_TRUE(CreateDirectoryW(games.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    ASSERT_EQ(0, RunSetup(L"/D=" + games + L"\\Velmora"));
    RecordParentFirst(games);
    halfInstall();
    EXPECT_EQ(0, RunSetup(L"/D=" + other + L"\\Velmora"));
    ExpectInstalled(other + L"\\Velmora", "en");
    EXPECT_FALSE(Exists(games + L"\\Velmora"));
    EXPECT_TRUE(Exists(games)) << "removed by Setup";
    RecordParentFirst(other);
    EXPECT_EQ(0, RunQuietUninstallString());
    EXPECT_TRUE(Exists(other)) << "removed by the uninstaller";
    const std::vector<std::wstring> atRestart = RemovedAtRestart();
    EXPECT_EQ(atRestart.end(), std::find(atRestart.begin(), atRestart.end(), other)) << "left to the next restart";

    const std::wstring docs = L"C:\\Docs", copy = docs + L"\\Leaves.txt", earlier = L"C:\\A", later = L"C:\\B";
    ASSERT_TRUE(CreateDirectoryW(docs.c_str(), nullptr));
    const auto linkLeaves = [&](const std::wstring& folder) {
        const std::wstring leaves = folder + L"\\Leaves.txt";
        EXPECT_TRUE(CopyFileW(leaves.c_str(), copy.c_str(), FALSE));
        EXPECT_TRUE(DeleteFileW(leaves.c_str()));
        EXPECT_TRUE(RunUnix({"/bin/ln", "-s", UnixPath(copy), UnixPath(leaves)}));
        EXPECT_EQ(ReadWholeFile(copy), ReadWholeFile(leaves));
        return leaves;
    };
    const auto unlink = [](const std::wstring& link) { RunUnix({"/bin/rm", "-f", UnixPath(link)}); };
    ASSERT_EQ(0, RunSetup(L"/D=" + earlier));
    std::wstring link = linkLeaves(earlier);
    halfInstall();
    EXPECT_EQ(0, RunSetup(L"/D=" + later));
    EXPECT_FALSE(ReadWholeFile(copy).empty()) << "deleted through the link by Setup";
    unlink(link);
    link = linkLeaves(later);
    EXPECT_EQ(0, RunUninstallerPlainly(later, L"/PURGE"));
    EXPECT_FALSE(ReadWholeFile(copy).empty()) << "deleted through the link by the uninstaller";
    EXPECT_NE(std::wstring::npos, ReadUninstallLog(later).find(link));
    unlink(link);
    EXPECT_FALSE(Registered());
}

// The programs' logs go with the programs by their names, in the system folder: one of those names a link to a user's
// file (a Unix link under Wine, which shows no reparse mark for a file, and whose deletion by name deletes its target)
// is no log of ours, and the file it leads to stays; the plain logs beside it go. The folder is named as policy tools
// write it, REG_EXPAND_SZ, which the programs expand.
TEST_F(UntrustedRecord, ALinkUnderALogsNameIsNeverDeletedThrough)
{
    ASSERT_EQ(0, RunSetup(L""));
    const wchar_t expandable[] = L"%SystemRoot%\\system32";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, kQuorlinKey, L"LogsRootDir", REG_EXPAND_SZ, expandable,
                                     sizeof expandable));
    const std::wstring logs = SystemModule().substr(0, SystemModule().rfind(L'\\')), mine = L"C:\\Docs\\mine.log";
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Docs", nullptr));
    ASSERT_TRUE(WriteFile(mine, "mine"));
    const std::wstring links[] = {logs + L"\\Velmora.log", logs + L"\\Velmora-2.log", logs + L"\\Velmora Settings-9.log"};
    for (const std::wstring& link : links) ASSERT_TRUE(RunUnix({"/bin/ln", "-s", UnixPath(mine), UnixPath(link)}));
    const std::wstring plain[] = {logs + L"\\Velmora Settings.log", logs + L"\\Velmora-9.log"};
    for (const std::wstring& log : plain) ASSERT_TRUE(WriteFile(log, "a run"));
    EXPECT_EQ(0, RunQuietUninstallString());
    EXPECT_EQ("mine", ReadWholeFile(mine));
    for (const std::wstring& log : plain) EXPECT_FALSE(Exists(log)) << Narrow(log);
    for (const std::wstring& link : links) RunUnix({"/bin/rm", "-f", UnixPath(link)});
    EXPECT_FALSE(Registered());
}

// The install folder replaced by a folder link to another folder holding files identical to ours, or by another
// folder of its name holding them: the uninstaller, in place or run plainly, refuses with exit 8 and touches nothing,
// there or in the folder it installed into.
TEST_F(UntrustedRecord, AnInstallFolderThatIsNowALinkOrAnotherFolderRemovesNothing)
{
    const std::wstring folder = L"C:\\Velmora", moved = L"C:\\Velmora moved", theirs = L"C:\\Theirs";
    ASSERT_EQ(0, RunSetup(L"/D=" + folder));
    RecordFolderFacts(folder);
    ASSERT_TRUE(CreateDirectoryW(theirs.c_str(), nullptr));
    for (const std::wstring& file : kInstalledFiles)
        ASSERT_TRUE(CopyFileW((folder + L"\\" + file).c_str(), (theirs + L"\\" + file).c_str(), TRUE));

    std::unique_ptr<FolderLink> link;
    const struct {
        const char* what;
        std::function<bool()> swap, undo;
    } swaps[] = {
            {"a folder link to a folder of identical files",
                    [&] {
                        link.reset(new FolderLink(folder, theirs));
                        return true;
                    },
                    [&] {
                        link.reset();
                        return !Exists(folder);
                    }},
            {"another folder of the name holding identical files",
                    [&] {
                        bool copied = CreateDirectoryW(folder.c_str(), nullptr);
                        for (const std::wstring& file : kInstalledFiles)
                            copied = copied
                                    && CopyFileW((theirs + L"\\" + file).c_str(), (folder + L"\\" + file).c_str(),
                                            TRUE);
                        return copied;
                    },
                    [&] {
                        RemoveTree(folder);
                        return !Exists(folder);
                    }},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.what);
        ASSERT_TRUE(MoveFileW(folder.c_str(), moved.c_str()));
        ASSERT_TRUE(swap.swap());
        for (const UninstallRun& run : BothRuns(folder)) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(8, run.run());
            for (const std::wstring& file : kInstalledFiles) {
                EXPECT_TRUE(Exists(folder + L"\\" + file)) << Narrow(file);
                EXPECT_TRUE(ReadWholeFile(moved + L"\\" + file) == ReadWholeFile(theirs + L"\\" + file))
                        << Narrow(file);
                EXPECT_TRUE(Exists(moved + L"\\" + file)) << Narrow(file);
            }
            EXPECT_TRUE(Exists(SystemModule()));
            EXPECT_TRUE(Registered());
        }
        ASSERT_TRUE(swap.undo());
        ASSERT_TRUE(MoveFileW(moved.c_str(), folder.c_str()));
    }
    ASSERT_EQ(0, RunUninstallerPlainly(folder, L"/PURGE")) << "the install folder itself again";
    EXPECT_TRUE(GoneOrLeftToTheRestart(folder));
    for (const std::wstring& file : kInstalledFiles) EXPECT_TRUE(Exists(theirs + L"\\" + file)) << Narrow(file);
}

} // namespace
