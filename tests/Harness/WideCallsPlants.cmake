# The narrow-call check against narrow calls planted in a small tree of its own: the tree as written passes (its opens
# are wide, each of the check's exceptions is there, and a comment, a message's words, an include, the standard
# remove algorithm and a stream given a wide name call nothing narrow, paths are made from wide names, other paths and
# ASCII literals), and each plant, an ANSI call named outright, a narrow run-time open of a user's path, a stream
# opened by a narrow name, a path made from a narrow string (constructed, assigned, given to the library's calls,
# joined, given a part), an exception no longer needed, must fail the check with a line naming the file, the line and
# the call.
#   cmake -DCHECK=<cmake/CheckWideCalls.cmake> -DWORK=<scratch folder> -P tests/Harness/WideCallsPlants.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "Usage: cmake -DCHECK=<CheckWideCalls.cmake> -DWORK=<scratch folder> -P WideCallsPlants.cmake")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PlantedBreak.cmake")
tree_file("src/Utils/Settings.cpp" [=[
// Not std::ifstream in(name), nor CreateFileA: the wide calls.
bool Load(const std::string& name)
{
    std::FILE* file = _wfopen(WideFromUtf8(name).c_str(), L"rb");
    if (!file) LogPrintf(&MainLog, "Settings: fopen (of %s) failed\n", name.c_str());
    return file != nullptr;
}
]=])
tree_file("src/Sound/Playlist.cpp" [=[
#include <fstream>
void Forget(std::vector<int>& list, int song) { list.erase(std::remove(list.begin(), list.end(), song), list.end()); }
void Save(const std::string& path) { std::ofstream out(WideFromUtf8(path).c_str()); out << "#"; }
]=])
# Paths of the filesystem library made from wide names, other paths and ASCII literals; a function that returns one
# from a narrow parameter's conversion is declared, not made.
tree_file("src/Utils/Folders.cpp" [=[
#include <filesystem>
namespace fs = std::filesystem;
fs::path Songs(const std::string& folder);
fs::path Songs(const std::string& folder)
{
    fs::path songs(WideFromUtf8(folder));
    const fs::path copy = songs;
    std::ifstream list(songs / L"list.m3u");
    if (fs::exists(songs / "Velmora.m3u")) songs /= fs::path(L"Velmora");
    songs.replace_filename(L"b");
    std::ofstream again(copy);
    return std::filesystem::path(songs.wstring());
}
]=])
tree_file("Velmora 3D Settings/Entry.cpp" [=[
int Main() { return Parse(Utf8FromWide(GetCommandLineW()).c_str()); }
]=])
# Every exception the check lists, called where the list says: without them each would be stale.
file(STRINGS "${CHECK}" listed REGEX "^  \"[^|\"]+\\|[^|\"]+\\|[^\"]+\"$")
set(excepted_calls "")
foreach(entry IN LISTS listed)
  string(REGEX REPLACE "^  \"([^|]+)\\|([^|]+)\\|.*" "\\1;\\2" fields "${entry}")
  list(GET fields 0 path)
  list(GET fields 1 call)
  string(MAKE_C_IDENTIFIER "${path}" key)
  if(NOT path IN_LIST tree_files)
    list(APPEND tree_files "${path}")
  endif()
  string(APPEND "content_${key}" "void Excepted() { ${call}(nullptr); }\n")
  list(APPEND excepted_calls "${path}|${call}")
endforeach()
list(LENGTH excepted_calls excepted_count)
if(excepted_count LESS 10)
  message(FATAL_ERROR "WideCallsPlants: read ${excepted_count} exceptions from ${CHECK}; its list is not where it was")
endif()

set(failures 0)
write_tree("${WORK}/clean")
run_check("${WORK}/clean" result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "no narrow call with a path or a user's text but the ${excepted_count} excepted")
  message("clean tree: the check failed it or did not find the exceptions:\n${output}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE "${WORK}/clean")

plant(AnsiCallNamedOutright "src/Utils/Settings.cpp" APPEND "HANDLE Open(const std::string& name) { return CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); }"
  EXPECT "src/Utils/Settings.cpp:8: `CreateFileA` takes or gives a path or a user's text in the ANSI code page")
plant(NarrowCommandLine "Velmora 3D Settings/Entry.cpp" REPLACE "Utf8FromWide(GetCommandLineW()).c_str()" WITH "GetCommandLineA()"
  EXPECT "Velmora 3D Settings/Entry.cpp:1: `GetCommandLineA` takes or gives")
plant(NarrowOpenOfAUsersPath "src/Utils/Settings.cpp" REPLACE "_wfopen(WideFromUtf8(name).c_str(), L\"rb\")"
  WITH "std::fopen(name.c_str(), \"rb\")"
  EXPECT "src/Utils/Settings.cpp:4: `fopen(name.c_str(), \"rb\")` reads its path in the ANSI code page")
plant(NarrowLowLevelOpenOverLines "src/Sound/Playlist.cpp" APPEND "int Raw(const char* path)\n{\n    return ::_open(\n        path, _O_RDONLY);\n}"
  EXPECT "src/Sound/Playlist.cpp:6: `_open( path, _O_RDONLY)` reads its path")
plant(NarrowLookAtAFile "src/Sound/Playlist.cpp" APPEND "bool There(const std::string& path) { struct _stat64 s; return _stat64(path.c_str(), &s) == 0; }"
  EXPECT "src/Sound/Playlist.cpp:4: `_stat64(path.c_str(), &s)` reads its path")
plant(NarrowRemoveOfAFile "src/Sound/Playlist.cpp" APPEND "void Drop(const std::string& path) { std::remove(path.c_str()); }"
  EXPECT "src/Sound/Playlist.cpp:4: `remove(path.c_str())` reads its path")
plant(StreamOfANarrowName "src/Sound/Playlist.cpp" REPLACE "std::ofstream out(WideFromUtf8(path).c_str())" WITH "std::ofstream out(path)"
  EXPECT "src/Sound/Playlist.cpp:3: `ofstream out(path)` opens a file stream by a narrow name")
plant(StreamOpenedLater "src/Sound/Playlist.cpp" APPEND "void Read(const std::string& path) { std::ifstream in; in.open(path); }"
  EXPECT "src/Sound/Playlist.cpp:4: `ifstream in` opens a file stream by a narrow name")
plant(PathOfANarrowString "src/Utils/Folders.cpp" REPLACE "fs::path songs(WideFromUtf8(folder))" WITH "fs::path songs(folder)"
  EXPECT "src/Utils/Folders.cpp:6: `fs::path songs(folder)` makes a std::filesystem::path from a narrow string")
plant(PathAssignedANarrowString "src/Utils/Folders.cpp" REPLACE "const fs::path copy = songs" WITH "const fs::path copy = folder.c_str()"
  EXPECT "src/Utils/Folders.cpp:7: `fs::path copy = folder.c_str()` makes a std::filesystem::path from a narrow string")
plant(TemporaryPathOfANarrowString "src/Utils/Folders.cpp" REPLACE "std::filesystem::path(songs.wstring())" WITH "std::filesystem::path(folder + \"/b\")"
  EXPECT "src/Utils/Folders.cpp:12: `std::filesystem::path(folder + \"/b\")` makes a std::filesystem::path")
plant(StreamOfAPathOfANarrowString "src/Utils/Folders.cpp" REPLACE "std::ifstream list(songs / L\"list.m3u\")" WITH "std::ifstream list(fs::path(folder))"
  EXPECT "src/Utils/Folders.cpp:8: `fs::path(folder)` makes a std::filesystem::path")
plant(FilesystemCallGivenANarrowString "src/Utils/Folders.cpp" REPLACE "fs::exists(songs / \"Velmora.m3u\")" WITH "fs::exists(folder)"
  EXPECT "src/Utils/Folders.cpp:9: `fs::exists(folder)` makes a std::filesystem::path")
plant(PathJoinedWithANarrowString "src/Utils/Folders.cpp" REPLACE "songs /= fs::path(L\"Velmora\")" WITH "songs /= folder"
  EXPECT "src/Utils/Folders.cpp:9: `songs /= folder` makes a std::filesystem::path")
plant(PathGivenANarrowPart "src/Utils/Folders.cpp" REPLACE "replace_filename(L\"b\")" WITH "replace_filename(folder)"
  EXPECT "src/Utils/Folders.cpp:10: `songs.replace_filename(folder)` makes a std::filesystem::path")
plant(StreamOfANarrowNameBesidePaths "src/Utils/Folders.cpp" REPLACE "std::ofstream again(copy)" WITH "std::ofstream again(folder)"
  EXPECT "src/Utils/Folders.cpp:11: `ofstream again(folder)` opens a file stream by a narrow name")
plant(SecondPathOfACallNarrow "src/Utils/Folders.cpp" APPEND "void Move(const fs::path& from, const char* to) { fs::rename(from, to); }"
  EXPECT "src/Utils/Folders.cpp:14: `fs::rename(from, to)` makes a std::filesystem::path")
plant(PathAfterAUsingDirective "src/Utils/Folders.cpp" APPEND "using namespace std::filesystem;\npath Other(const char* name) { return path(name); }"
  EXPECT "src/Utils/Folders.cpp:15: `path(name)` makes a std::filesystem::path")
list(GET excepted_calls 0 first)
string(REPLACE "|" ";" first "${first}")
list(GET first 0 first_path)
list(GET first 1 first_call)
plant(ExceptionNoLongerNeeded "${first_path}" REPLACE "void Excepted() { ${first_call}(nullptr); }" WITH ""
  EXPECT "${first_path}: ${first_call} is excepted but no longer called")

if(failures GREATER 0)
  message(FATAL_ERROR "WideCallsPlants: ${failures} case(s) failed")
endif()
message(STATUS "WideCallsPlants: every plant caught, the clean tree passes")
