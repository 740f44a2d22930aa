# Precompiled images of the system and third-party headers, and which of our sources compile against them.

# Most of a batch's compile at -O0, and a good part at -O2, is parsing windows.h, the Direct3D headers, the standard
# library and, in the tests, GoogleTest: an image of them, made once per way of compiling, is loaded instead
# (docs/time-budget.md). The images hold no header of ours, so an edit to one of our headers rebuilds only its users,
# and their text is the same in every clone: the compiler cache keeps an image like any object (scripts/configure
# sets the sloppiness its manual asks for), and an image taken from the cache is the same bytes, so its users hit too.
# GCC takes an image only where every macro it saw is defined alike (-O sets __OPTIMIZE__, RelWithDebInfo NDEBUG):
# one image for the libraries and programs (-O2), one for the tests' own code (-O0, VELMORA_TEST_CODE_OPTIONS); a
# source compiled otherwise (the fuzz program's -O1) parses its headers as before. -Winvalid-pch turns an image
# that a source would silently refuse into a warning.
option(VELMORA_SYSTEM_HEADER_IMAGES "Compile against precompiled system and third-party headers" ON)

# What nearly every batch includes anyway: loading an image costs 1.5-2 s of CPU whatever a source uses of it, so a
# header few sources include stays out. Every user sees these headers' names, COM's among them (the Direct3D headers
# bring objbase.h): a name of ours that clashes with one is written in full.
set(VELMORA_SYSTEM_HEADERS
  <windows.h> <d3d9.h> <d3dx9.h>
  <algorithm> <array> <atomic> <climits> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional>
  <iterator> <list> <map> <memory> <mutex> <regex> <set> <sstream> <string> <unordered_map> <utility> <vector>)
set(VELMORA_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# velmora_header_image(NAME [COMPILE_OPTIONS OPTIONS...] [LINK LIBRARIES...] HEADERS HEADERS...): the image of
# HEADERS (found through LIBRARIES' include folders) for the sources compiled with OPTIONS, as their COMPILE_OPTIONS
# property holds them. Built only when a source uses it.
function(velmora_header_image name)
  cmake_parse_arguments(ARG "" "" "COMPILE_OPTIONS;LINK;HEADERS" ${ARGN})
  add_library(${name} OBJECT EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  target_link_libraries(${name} PRIVATE velmora_options ${ARG_LINK})
  target_compile_options(${name} PRIVATE ${ARG_COMPILE_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  set_property(GLOBAL APPEND PROPERTY VELMORA_HEADER_IMAGES ${name})
  set_property(TARGET ${name} PROPERTY VELMORA_IMAGE_OPTIONS "${ARG_COMPILE_OPTIONS}")
endfunction()

# velmora_use_header_image(TARGET): the target's C++ sources compile against the image made for their options, when
# the target links velmora_options (the images' defines) and one image serves them; the others stay as they are.
function(velmora_use_header_image target)
  if(NOT VELMORA_SYSTEM_HEADER_IMAGES)
    return()
  endif()
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT "velmora_options" IN_LIST links)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_property(images GLOBAL PROPERTY VELMORA_HEADER_IMAGES)
  velmora_cpp_sources(${target} cpp_sources)
  # A target reuses one image: the one its most sources take. The rest parse their headers.
  set(chosen "")
  set(chosen_count 0)
  foreach(image IN LISTS images)
    get_target_property(image_options ${image} VELMORA_IMAGE_OPTIONS)
    if(NOT image_options)
      set(image_options "")
    endif()
    set(takers)
    foreach(source IN LISTS cpp_sources)
      get_source_file_property(header_only "${source}" TARGET_DIRECTORY ${target} HEADER_FILE_ONLY)
      if(header_only)
        continue()
      endif()
      get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      if(NOT options)
        set(options "")
      endif()
      if(options STREQUAL image_options)
        list(APPEND takers "${source}")
      endif()
    endforeach()
    list(LENGTH takers count)
    if(count GREATER chosen_count)
      set(chosen ${image})
      set(chosen_count ${count})
      set(chosen_takers ${takers})
    endif()
  endforeach()
  if(NOT chosen)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${chosen})
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}" AND NOT source MATCHES "\\$<")
      set(source "${source_dir}/${source}")
    endif()
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT source IN_LIST chosen_takers)
      set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
