# Shared compile settings and the one way a subsystem folder becomes a library.

# Unity builds: every library and program compiles its sources in batches, one
# translation unit each. Most of a file's compile is parsing windows.h, d3d9.h,
# d3dx9.h and the standard headers, and a batch parses them once. The batch
# size was chosen by measurement (docs/time-budget.md). Sources of one batch
# share a scope: names in anonymous namespaces and file-local `using` must not
# clash between the files of a target. When a clash can't be renamed away, take
# the one file out of the batches, in its folder's CMakeLists.txt:
#   set_source_files_properties(File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# (VELMORA_UNITY_BUILD=OFF builds file by file, to look for such a clash.)
option(VELMORA_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${VELMORA_UNITY_BUILD})
set(VELMORA_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH_SIZE})

add_library(velmora_options INTERFACE)
target_compile_options(velmora_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unknown-pragmas>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
target_compile_definitions(velmora_options INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601 DIRECTINPUT_VERSION=0x0800)
if(VELMORA_UNITY_BUILD)
  # In a batch every source is an included file, which GCC takes for a header: it would warn about each test
  # fixture (or other class) that derives from a type of its file's anonymous namespace.
  target_compile_options(velmora_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
target_include_directories(velmora_options INTERFACE
  ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
# The programs must run on a clean Windows: no mingw run-time DLLs beside them.
target_link_options(velmora_options INTERFACE -static -static-libgcc -static-libstdc++)

# velmora_subsystem(NAME [EXCLUDE files...] [LINK libs...]): every .cpp below
# the calling folder, but the excluded ones (paths relative to the folder),
# becomes the static library NAME.
function(velmora_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  if(NOT sources)
    set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC velmora_options ${ARG_LINK})
endfunction()

# velmora_split_debug_info(TARGET): the shipped programs keep their debug
# information in FILE.debug beside them, linked by name (gdb and winedbg find
# it there). With it inside, Wine reads the whole image, four times larger, at
# every start.
function(velmora_split_debug_info target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE_NAME:${target}>" "$<TARGET_FILE_NAME:${target}>.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-debug "--add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug"
      "$<TARGET_FILE_NAME:${target}>"
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
    VERBATIM)
endfunction()
