# The folder-index check against indexes planted in a small tree of its own: the tree as written passes (each header
# named as a file, with *, or under its subfolder, each subfolder with headers named; a folder that is no library and
# has no README not judged), and each plant, a header no row names, one named only by its .cpp or outside backticks,
# one a pattern no longer reaches, a subfolder with headers the index leaves out, a library without its README, must
# fail the check with a line naming the header or the folder.
#   cmake -DCHECK=<cmake/CheckFolderIndexes.cmake> -DWORK=<scratch folder> -P tests/Harness/FolderIndexesPlants.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "Usage: cmake -DCHECK=<CheckFolderIndexes.cmake> -DWORK=<scratch folder> -P FolderIndexesPlants.cmake")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PlantedBreak.cmake")
tree_file("src/Utils/README.md" [=[
# Utils: where to look

| concern | files |
|---|---|
| the log | `Log.*` (the sink), `LogWriter.cpp` (its thread) |
| threads | `OurThread.h` (the one way to start one) |
| files | `Storage/` (`MainStorage`, every data file opens through it) |
]=])
tree_file("src/Utils/Log.h" "#pragma once\n")
tree_file("src/Utils/LogWriter.cpp" "void Write() {}\n")
tree_file("src/Utils/OurThread.h" "#pragma once\n")
tree_file("src/Utils/Storage/MainStorage.h" "#pragma once\n")
tree_file("src/Scene/README.md" [=[
# Scene: where to look

| concern | files |
|---|---|
| drawable objects | `GeomObject*.h` (bounds, rendering) |
| the glow pass (`Glow/`) | `Glow.*`, `Glow/GlowValues.h` |
]=])
tree_file("src/Scene/GeomObject.h" "#pragma once\n")
tree_file("src/Scene/GeomObjectSurfaceSource.h" "#pragma once\n")
tree_file("src/Scene/Glow/Glow.h" "#pragma once\n")
tree_file("src/Scene/Glow/GlowValues.h" "#pragma once\n")
tree_file("src/Sound/DirectSoundStream.h" "#pragma once\n")

set(failures 0)
write_tree("${WORK}/clean")
run_check("${WORK}/clean" result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "4 headers of 2 library folders, each named in its README")
  message("clean tree: the check failed it or read less than the tree holds:\n${output}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE "${WORK}/clean")

tree_file("src/Utils/LiveSettingsWatch.h" "#pragma once\n")
plant(HeaderNoRowNames "src/Utils/README.md" APPEND ""
  EXPECT "src/Utils/LiveSettingsWatch.h is not named in src/Utils/README.md")
list(REMOVE_ITEM tree_files "src/Utils/LiveSettingsWatch.h")
tree_file("src/Utils/LogWriter.h" "#pragma once\n")
plant(HeaderNamedOnlyByItsSource "src/Utils/README.md" APPEND ""
  EXPECT "src/Utils/LogWriter.h is not named in src/Utils/README.md")
list(REMOVE_ITEM tree_files "src/Utils/LogWriter.h")
plant(HeaderNamedOnlyInProse "src/Utils/README.md" REPLACE "`OurThread.h`" WITH "OurThread.h"
  EXPECT "src/Utils/OurThread.h is not named in src/Utils/README.md")
plant(SubfolderLeftOut "src/Utils/README.md" REPLACE "`Storage/` (`MainStorage`, " WITH "the storage (`MainStorage`, "
  EXPECT "src/Utils/Storage/ holds headers, but src/Utils/README.md does not name it")
tree_file("src/Sound/CMakeLists.txt" "velmora_subsystem(Sound LINK Utils)\n")
plant(LibraryWithoutItsIndex "src/Sound/DirectSoundStream.h" APPEND ""
  EXPECT "src/Sound is a library folder without its index, src/Sound/README.md")
list(REMOVE_ITEM tree_files "src/Sound/CMakeLists.txt")
plant(PatternThatNoLongerReaches "src/Scene/README.md" REPLACE "`GeomObject*.h`" WITH "`GeomObject.*`"
  EXPECT "src/Scene/GeomObjectSurfaceSource.h is not named in src/Scene/README.md")

if(failures GREATER 0)
  message(FATAL_ERROR "FolderIndexesPlants: ${failures} case(s) failed")
endif()
message(STATUS "FolderIndexesPlants: every plant caught, the clean tree passes")
