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
# The batch files are ours, not CMake's UNITY_BUILD: CMake's include each source by its absolute path, so a
# second clone of the repository compiles different text and the compiler cache misses every batch. Ours include
# each source by its path relative to the batch, which ccache (run from the build folder with CCACHE_BASEDIR set to
# the clone) sees the same in every clone.
option(VELMORA_UNITY_BUILD "Compile each target's sources in batches" ON)
set(VELMORA_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per unity batch")
# A target may ask for a batch size of its own (its VELMORA_BATCH_SIZE property).

# velmora_cpp_sources(TARGET OUT): the target's C++ sources by their full paths, but generated ones and those given
# through a generator expression.
function(velmora_cpp_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(found)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${source_dir}/${source}")
    endif()
    get_source_file_property(generated "${source}" TARGET_DIRECTORY ${target} GENERATED)
    if(NOT generated)
      list(APPEND found "${source}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# velmora_unity_batches(TARGET): the target's C++ sources, but generated ones and those marked
# SKIP_UNITY_BUILD_INCLUSION, compiled in batches of VELMORA_UNITY_BATCH_SIZE.
function(velmora_unity_batches target)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir "${binary_dir}/Batches/${target}")
  set(batched)
  velmora_cpp_sources(${target} sources)
  foreach(source IN LISTS sources)
    get_source_file_property(skip "${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT skip)
      list(APPEND batched "${source}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  get_target_property(batch_size ${target} VELMORA_BATCH_SIZE)
  if(NOT batch_size)
    set(batch_size ${VELMORA_UNITY_BATCH_SIZE})
  endif()
  # A batch is compiled with its sources' own options: sources whose options differ never share one.
  set(batch_files)
  set(index 0)
  set(content "")
  set(in_batch 0)
  set(batch_options "")
  foreach(source IN LISTS batched)
    get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    if(in_batch GREATER 0 AND NOT options STREQUAL batch_options)
      velmora_write_batch()
    endif()
    set(batch_options "${options}")
    file(RELATIVE_PATH relative "${batch_dir}" "${source}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size)
      velmora_write_batch()
    endif()
  endforeach()
  if(in_batch GREATER 0)
    velmora_write_batch()
  endif()
  set_source_files_properties(${batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

# The batch so far in velmora_unity_batches as the next batch file, with its sources' options.
macro(velmora_write_batch)
  set(batch_file "${batch_dir}/batch_${index}.cpp")
  file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${content}" @ONLY)
  if(batch_options)
    set_source_files_properties("${batch_file}" TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "${batch_options}")
  endif()
  list(APPEND batch_files "${batch_file}")
  math(EXPR index "${index} + 1")
  set(content "")
  set(in_batch 0)
endmacro()

# velmora_unity_batches_below(DIR): every library and program defined in DIR and the folders below it, in batches,
# each batch against the precompiled headers made for its options (cmake/SystemHeaderImages.cmake).
function(velmora_unity_batches_below dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY")
      velmora_unity_batches(${target})
      velmora_use_header_image(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    velmora_unity_batches_below("${subdirectory}")
  endforeach()
endfunction()

add_library(velmora_options INTERFACE)
target_compile_options(velmora_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-unknown-pragmas>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
# UNICODE and _UNICODE: a generic system name (CreateFile, MessageBox, _tfopen) means its wide form, so one given a
# narrow string does not compile; what takes a narrow text names the ANSI form outright (and the WideCalls test
# judges it).
target_compile_definitions(velmora_options INTERFACE
  WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601 DIRECTINPUT_VERSION=0x0800 UNICODE _UNICODE)
if(VELMORA_UNITY_BUILD)
  # In a batch every source is an included file, which GCC takes for a header: it would warn about each test
  # fixture (or other class) that derives from a type of its file's anonymous namespace.
  target_compile_options(velmora_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
# Line tables and function names, not every local: backtraces in gdb and winedbg keep their files and lines, while
# an object compiles in two thirds of the time at a third of the size, and a test program links and starts lighter
# (docs/time-budget.md). Crash reports are minidumps, which carry no debug information of ours.
target_compile_options(velmora_options INTERFACE $<$<AND:$<CONFIG:RelWithDebInfo>,$<COMPILE_LANGUAGE:C,CXX>>:-g1>)
target_include_directories(velmora_options INTERFACE
  ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/include)
# The programs must run on a clean Windows: no mingw run-time DLLs beside them.
target_link_options(velmora_options INTERFACE -static -static-libgcc -static-libstdc++)
# LLVM's linker in its MinGW mode: GNU ld spends seconds on each program's tens of thousands of COMDAT sections
# (a test program 9-10 s, lld 0.5 s; docs/time-budget.md). Debian's mingw-w64 GCC names GNU ld by its full path, so
# -fuse-ld cannot choose another: lld.specs makes ld.lld the program the driver links with instead of collect2,
# which only GCC's link-time optimisation (not used here) needs.
target_link_options(velmora_options INTERFACE "-specs=${CMAKE_SOURCE_DIR}/cmake/lld.specs" -fno-use-linker-plugin)

include(SystemHeaderImages)
# The libraries' and programs' image (-O2, as shipped); the tests' own code has one of its own (tests/CMakeLists.txt).
velmora_header_image(VelmoraSystemHeaders HEADERS ${VELMORA_SYSTEM_HEADERS})

# velmora_subsystem(NAME [EXCLUDE files...] [LINK libs...]): every .cpp below
# the calling folder, but the excluded ones (paths relative to the folder) and
# those of a subfolder with a CMakeLists.txt of its own (a library of its own,
# kept in its parent's folder), becomes the static library NAME.
function(velmora_subsystem name)
  cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  file(GLOB_RECURSE own_libraries RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(own_library IN LISTS own_libraries)
    get_filename_component(own_folder "${CMAKE_CURRENT_SOURCE_DIR}/${own_library}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${own_folder}/")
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
