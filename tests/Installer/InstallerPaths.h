// What the Setup tests run and compare with, from the clone and its build: Unix paths (BuildPath shows them to Wine).
#pragma once

namespace SetupTest {

// Returned by a source the build writes (tests/CMakeLists.txt, velmora_path_getters), as TestSupport::SourceFolder.
const char* MarkerProgramFile();
// The helpers that race Setup from outside Wine (Installer/swap-at-open.py, Installer/replace-folder-at-open.py,
// Installer/exchange-folder-at-judging.py).
const char* SwapAtOpenScript();
const char* ReplaceFolderAtOpenScript();
const char* ExchangeFolderAtJudgingScript();
// Setup as shipped, the one packed with zlib that the tests run, and that one waiting before it judges a program it
// started (installer/CMakeLists.txt).
const char* ShippedSetupFile();
const char* TestSetupFile();
const char* WaitingSetupFile();
// The built programs' folder, whose files Setup packs.
const char* BuiltProgramsFolder();

} // namespace SetupTest
