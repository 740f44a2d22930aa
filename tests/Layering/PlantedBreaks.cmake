# The layering check against breaks planted in a small tree of its own: the tree as written passes, and each plant
# (an include, a link, a row taken out of the README's table) must fail the check with a line naming the file and the
# rule. A plant the check lets through fails this test.
#   cmake -DCHECK=<cmake/CheckLayers.cmake> -DWORK=<scratch folder> -P tests/Layering/PlantedBreaks.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "Usage: cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P PlantedBreaks.cmake")
endif()

# The tree: two libraries (the first with a class, one of its members defined below), two peer libraries of one floor above them (the second may include the first, its row says
# so), headers without a library, the player with its shared words, two features and App/, the module, two test
# programs with their support headers, and a tool.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/PlantedBreak.cmake")
function(tree_lines path)
  string(JOIN "\n" content ${ARGN})
  tree_file("${path}" "${content}\n")
  set(tree_files ${tree_files} PARENT_SCOPE)
  string(MAKE_C_IDENTIFIER "${path}" key)
  set("content_${key}" "${content_${key}}" PARENT_SCOPE)
endfunction()
tree_lines("README.md"
  "| folder | library | floor | what |" "|---|---|---|---|"
  "| `src/Utils` | `Utils` | 1 | the core services |"
  "| `include/Engine` | | 2 | the engine's headers, whose bodies `src/Graphics` builds |"
  "| `src/Graphics` | `Graphics` | 3 | the render core |"
  "| `src/Crash` | `Crash` | 4 | the crash report |"
  "| `src/Statistics` | `Statistics` | 4 | the statistics |"
  "| `src/Mail` | `Mail` | 4, and `Crash` | the crash report's mail |"
  "| `Velmora 3D` | `VelmoraScene` | 5 | the player |"
  "| `Velmora 3D Settings` | `VelmoraModule` | 5 | the module |"
  "| `tests` | | | the tests |")
tree_lines("src/Utils/CMakeLists.txt" "velmora_subsystem(Utils LINK shell32)")
tree_lines("src/Utils/Log.h" "#pragma once" "class Log {" "public:" "    explicit Log(int level);" "    void Write(const char* text);"
  "    class Entry {" "    public:" "        int Size() const;" "    };" "private:" "    int m_level;" "};")
tree_lines("src/Utils/Timer.h" "#pragma once" "#include \"Utils/Log.h\"")
tree_lines("src/Utils/Log.cpp" "#include \"Utils/Log.h\"" "#include <windows.h>" "Log::Log(int level)" "    : m_level(level)" "{" "}"
  "void Log::Write(const char*)" "{" "}" "int Log::Entry::Size() const" "{" "    return 0;" "}")
tree_lines("include/Engine/RefCounter.h" "#pragma once" "class RefCounter {" "public:" "    void AddRef();" "};")
tree_lines("src/Graphics/CMakeLists.txt" "# The render core." "velmora_subsystem(Graphics LINK Utils d3d9)")
tree_lines("src/Graphics/Texture.h" "#pragma once" "#include \"Utils/Log.h\"" "#include \"Engine/RefCounter.h\"")
# A call of a lower class's member is no body of it, whatever its message holds; the engine's headers' bodies are
# here.
tree_lines("src/Graphics/Texture.cpp" "#include \"Graphics/Texture.h\"" "#include <Utils/Timer.h>"
  "void RefCounter::AddRef()" "{" "    Log(1).Write(\"AddRef (the first): {\");" "}"
  "static void Report(Log& log, bool ok)" "{" "    ok ? log.Write(\"ok\") : log.Write(\"(failed): {\");" "}")
tree_lines("src/Crash/CMakeLists.txt" "velmora_subsystem(Crash LINK Utils)")
tree_lines("src/Crash/CrashRule.h" "#pragma once" "#include \"Utils/Log.h\"")
tree_lines("src/Statistics/CMakeLists.txt" "velmora_subsystem(Statistics LINK Utils)")
tree_lines("src/Statistics/Hits.cpp" "#include \"Utils/Log.h\"")
tree_lines("src/Mail/CMakeLists.txt" "velmora_subsystem(Mail LINK Crash Utils)")
tree_lines("src/Mail/Mail.cpp" "#include \"Crash/CrashRule.h\"")
tree_lines("Velmora 3D/CMakeLists.txt"
  "add_library(VelmoraScene STATIC App/VelmoraApp.cpp Grass/GrassFeature.cpp Leaves/Leaves.cpp)"
  "target_link_libraries(VelmoraScene PUBLIC Graphics Utils velmora_options)")
tree_lines("Velmora 3D/App/VelmoraApp.h" "#pragma once" "#include \"Graphics/Texture.h\"")
tree_lines("Velmora 3D/App/VelmoraApp.cpp" "#include \"App/VelmoraApp.h\"" "#include \"Grass/Grass.h\"")
tree_lines("Velmora 3D/Woodland/SwayWaves.h" "#pragma once")
tree_lines("Velmora 3D/Grass/Grass.h" "#pragma once" "#include \"Woodland/SwayWaves.h\"")
tree_lines("Velmora 3D/Grass/GrassFeature.cpp" "#include \"App/VelmoraApp.h\"" "#include \"Grass/Grass.h\"")
tree_lines("Velmora 3D/Leaves/Leaves.h" "#pragma once")
tree_lines("Velmora 3D/Leaves/Leaves.cpp" "#include \"Leaves/Leaves.h\"")
tree_lines("Velmora 3D Settings/CMakeLists.txt"
  "add_library(VelmoraModule STATIC Dialog.cpp)"
  "target_link_libraries(VelmoraModule PUBLIC Utils velmora_options comctl32)")
tree_lines("Velmora 3D Settings/Dialog.cpp" "#include \"Utils/Log.h\"")
tree_lines("tests/CMakeLists.txt"
  "add_library(TestSupport STATIC \${test_support_sources})"
  "target_link_libraries(TestSupport PUBLIC velmora_options Utils)"
  "velmora_add_test(Texture LINK Graphics Utils)"
  "velmora_add_test(Log LINK Utils)"
  "velmora_add_test(Grass LINK Utils)"
  "target_sources(GrassTests PRIVATE \"\${CMAKE_SOURCE_DIR}/Velmora 3D/Leaves/Leaves.cpp\")")
tree_lines("tests/Support/LogCapture.h" "#pragma once" "#include \"Utils/Log.h\"")
tree_lines("tests/Support/TextureProbe.h" "#pragma once" "#include \"Graphics/Texture.h\"")
tree_lines("tests/Texture/TextureTests.cpp" "#include \"Graphics/Texture.h\"" "#include \"TextureProbe.h\""
  "#include <LogCapture.h>" "#include <gtest/gtest.h>")
tree_lines("tests/Log/LogTests.cpp" "#include \"Utils/Log.h\"" "#include \"LogCapture.h\"")
tree_lines("tests/Grass/GrassTests.cpp" "#include \"Leaves/Leaves.h\"")
tree_lines("tools/gen/CMakeLists.txt" "add_executable(Gen Gen.cpp)" "target_link_libraries(Gen PRIVATE Utils)")
tree_lines("tools/gen/Gen.cpp" "#include \"Utils/Log.h\"")

set(failures 0)

# The tree as written keeps every rule.
write_tree("${WORK}/clean")
run_check("${WORK}/clean" result output)
if(NOT result EQUAL 0 OR NOT output MATCHES "Layering: [1-9][0-9]* includes inside the tree, none breaking the layering; [1-9][0-9]* member bodies")
  message("clean tree: the check failed it or checked nothing:\n${output}")
  math(EXPR failures "${failures} + 1")
endif()

plant(QuotedIncludeUp "src/Utils/Log.cpp" APPEND "#include \"Graphics/Texture.h\""
  EXPECT "src/Utils/Log.cpp: #include \"Graphics/Texture.h\" reaches `src/Graphics`, a later row")
plant(AngleIncludeUp "src/Utils/Log.cpp" APPEND "#include <Graphics/Texture.h>"
  EXPECT "src/Utils/Log.cpp: #include <Graphics/Texture.h> reaches `src/Graphics`, a later row")
plant(AngleIncludeOfThePlayer "src/Graphics/Texture.cpp" APPEND "#  include <App/VelmoraApp.h>"
  EXPECT "src/Graphics/Texture.cpp: #include <App/VelmoraApp.h> reaches `Velmora 3D`, a later row")
plant(ModuleIncludesMoreThanUtils "Velmora 3D Settings/Dialog.cpp" APPEND "#include <Graphics/Texture.h>"
  EXPECT "Velmora 3D Settings/Dialog.cpp: #include <Graphics/Texture.h> reaches `src/Graphics`, but the module")
plant(FeatureIncludesAnotherFeature "Velmora 3D/Grass/Grass.h" APPEND "#include \"Leaves/Leaves.h\""
  EXPECT "Velmora 3D/Grass/Grass.h: #include \"Leaves/Leaves.h\": a feature of the player includes no other feature")
plant(FeatureSetUpIncludesAnotherFeature "Velmora 3D/Grass/GrassFeature.cpp" APPEND "#include <Leaves/Leaves.h>"
  EXPECT "Velmora 3D/Grass/GrassFeature.cpp: #include <Leaves/Leaves.h>: a feature of the player includes no other")
plant(WoodlandIncludesAFeature "Velmora 3D/Woodland/SwayWaves.h" APPEND "#include \"Grass/Grass.h\""
  EXPECT "Velmora 3D/Woodland/SwayWaves.h: #include \"Grass/Grass.h\": Woodland/ holds what")
plant(FeatureIncludesAppOutsideItsSetUp "Velmora 3D/Grass/Grass.h" APPEND "#include \"App/VelmoraApp.h\""
  EXPECT "Velmora 3D/Grass/Grass.h: #include \"App/VelmoraApp.h\": a feature includes App/ from its set-up step")
plant(PeerIncludesAPeer "src/Statistics/Hits.cpp" APPEND "#include \"Crash/CrashRule.h\""
  EXPECT "src/Statistics/Hits.cpp: #include \"Crash/CrashRule.h\" reaches `src/Crash`, a peer on the floor of `src/Statistics` that its row does not name")
plant(PeerLinksAPeer "src/Statistics/CMakeLists.txt" REPLACE "LINK Utils" WITH "LINK Crash Utils"
  EXPECT "src/Statistics/CMakeLists.txt: Statistics links Crash (`src/Crash`), a peer on the floor of `src/Statistics`")
plant(MemberBodyAboveItsClass "src/Graphics/Texture.cpp" APPEND "void Log::Write(const char* text) const\n{\n}"
  EXPECT "src/Graphics/Texture.cpp: Log::Write is defined in `src/Graphics`, but its class Log is `src/Utils`'s")
plant(ConstructorAboveItsClass "Velmora 3D/Leaves/Leaves.cpp" APPEND "Log::Log(int level)\n    : m_level(level)\n{\n}"
  EXPECT "Velmora 3D/Leaves/Leaves.cpp: Log::Log is defined in `Velmora 3D`, but its class Log is `src/Utils`'s")
plant(NestedClassMemberAboveItsClass "src/Mail/Mail.cpp" APPEND "int Log::Entry::Size() const { return 1\; }"
  EXPECT "src/Mail/Mail.cpp: Log::Entry::Size is defined in `src/Mail`, but its class Log is `src/Utils`'s")
plant(EngineHeaderBodyOutsideItsBuilder "Velmora 3D/Grass/GrassFeature.cpp" APPEND "void RefCounter::AddRef() { }"
  EXPECT "Velmora 3D/Grass/GrassFeature.cpp: RefCounter::AddRef is defined in `Velmora 3D`, but its class RefCounter is `src/Graphics`'s")
plant(RowWithoutItsFloor "README.md" REPLACE "| `src/Crash` | `Crash` | 4 |" WITH "| `src/Crash` | `Crash` | |"
  EXPECT "the README's layout table gives `src/Crash` no floor")
plant(FloorGoingDown "README.md" REPLACE "| `src/Graphics` | `Graphics` | 3 |" WITH "| `src/Graphics` | `Graphics` | 1 |"
  EXPECT "puts `src/Graphics` on floor 1, below the row before it (2)")
plant(LibraryRowTakenOut "README.md" REPLACE "| `src/Graphics` | `Graphics` | 3 | the render core |\n" WITH ""
  EXPECT "the README's layout table has no row for `src/Graphics`")
plant(HeaderRowTakenOut "README.md" REPLACE "| `include/Engine` | | 2 | the engine's headers, whose bodies `src/Graphics` builds |\n" WITH ""
  EXPECT "the README's layout table has no row for `include/Engine`")
plant(PlayerRowTakenOut "README.md" REPLACE "| `Velmora 3D` | `VelmoraScene` | 5 | the player |\n" WITH ""
  EXPECT "the README's layout table has no row for `Velmora 3D`")
plant(LibraryLinksUp "src/Utils/CMakeLists.txt" REPLACE "LINK shell32" WITH "LINK\n  Graphics shell32"
  EXPECT "src/Utils/CMakeLists.txt: Utils links Graphics (`src/Graphics`), a later row")
plant(ModuleLinksMoreThanUtils "Velmora 3D Settings/CMakeLists.txt" REPLACE "PUBLIC Utils" WITH "PUBLIC Graphics Utils"
  EXPECT "Velmora 3D Settings/CMakeLists.txt: VelmoraModule links Graphics (`src/Graphics`), but the module links")
plant(TestIncludesALibraryItDoesNotLink "tests/Log/LogTests.cpp" APPEND "#include <Graphics/Texture.h>"
  EXPECT "tests/Log/LogTests.cpp: #include <Graphics/Texture.h> reaches `src/Graphics`, whose library Graphics LogTests does not link")
plant(TestIncludesThroughASupportHeader "tests/Log/LogTests.cpp" APPEND "#include \"TextureProbe.h\""
  EXPECT "tests/Log/LogTests.cpp: #include \"TextureProbe.h\" (through tests/Support/TextureProbe.h) reaches `src/Graphics`")
plant(TestIncludesAPlayerHeaderItDoesNotCompile "tests/Grass/GrassTests.cpp" APPEND "#include \"Grass/Grass.h\""
  EXPECT "tests/Grass/GrassTests.cpp: #include \"Grass/Grass.h\" reaches `Velmora 3D`, whose library VelmoraScene")
plant(ToolIncludesALibraryItDoesNotLink "tools/gen/Gen.cpp" APPEND "#include \"Graphics/Texture.h\""
  EXPECT "tools/gen/Gen.cpp: #include \"Graphics/Texture.h\" reaches `src/Graphics`, whose library Graphics Gen does not link")
plant(IncludeCircleInsideALibrary "src/Utils/Log.h" APPEND "#include \"Utils/Timer.h\""
  EXPECT "an include circle inside `src/Utils`: src/Utils/")
# A circle of three headers: two files the tree lacks come with the plant.
write_tree("${WORK}/IncludeCircleOfThree")
file(WRITE "${WORK}/IncludeCircleOfThree/src/Graphics/Sampler.h" "#pragma once\n#include \"Graphics/Surface.h\"\n")
file(WRITE "${WORK}/IncludeCircleOfThree/src/Graphics/Surface.h" "#pragma once\n#include \"Graphics/Texture.h\"\n")
file(APPEND "${WORK}/IncludeCircleOfThree/src/Graphics/Texture.h" "#include \"Graphics/Sampler.h\"\n")
run_check("${WORK}/IncludeCircleOfThree" result output)
if(result EQUAL 0 OR NOT output MATCHES "include circle inside `src/Graphics`: [^\n]*Sampler.h[^\n]*Surface.h")
  message("IncludeCircleOfThree: not caught; the check said:\n${output}")
  math(EXPR failures "${failures} + 1")
else()
  message(STATUS "IncludeCircleOfThree: caught")
endif()
file(REMOVE_RECURSE "${WORK}/IncludeCircleOfThree")

if(failures GREATER 0)
  message(FATAL_ERROR "LayeringPlants: ${failures} case(s) failed")
endif()
message(STATUS "LayeringPlants: every plant caught, the clean tree passes")
