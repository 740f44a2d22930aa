// What the Setup tests run and compare with, from the clone and its build: Unix paths (BuildPath shows them to Wine).
#pragma once

namespace SetupTest {

// Returned by a source the build writes (tests/CMakeLists.txt, velmora_path_getters), as TestSupport::SourceFolder.
const char* MarkerProgramFile();
// The helpers that race Setup from outside Wine (Installer/swap-at-open.py, Installer/replace-folder-at-open.py), and
// the one that logs what a run makes in a folder (Installer/log-entries.py).
const char* SwapAtOpenScript();
const char* ReplaceFolderAtOpenScript();
const char* LogEntriesScript();
// Setup as shipped, the one packed with zlib that the tests run, and that one pausing at its checks of an earlier
// uninstaller's copy (installer/CMakeLists.txt).
const char* ShippedSetupFile();
const char* TestSetupFile();
const char* PausingSetupFile();
// The built programs' folder, whose files Setup packs.
const char* BuiltProgramsFolder();

} // namespace SetupTest
