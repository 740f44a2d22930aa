# The settings are named by typed constants: code that reads a setting by a misspelt name does not compile. The
# check compiles one read with the name spelt right (it must compile) and with one letter swapped (it must not,
# and the compiler must name the misspelling).
#   cmake -DSOURCE_DIR=<repository> -DCOMPILER=<C++ compiler> -DWORK_DIR=<scratch folder> -P cmake/CheckSettingNames.cmake
# ctest runs it as the test SettingNames.
cmake_minimum_required(VERSION 3.20)
foreach(required SOURCE_DIR COMPILER WORK_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "SettingNames: define ${required}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK_DIR}")

function(compile_read name result output)
  set(source "${WORK_DIR}/Read${name}.cpp")
  file(WRITE "${source}" "#include \"Utils/SettingsTree.h\"\n#include \"Utils/SettingsContract.h\"\n"
    "int Read(CSettingsTree& tree) { return GetSetting(tree, Setting::${name}); }\n")
  execute_process(COMMAND "${COMPILER}" -std=c++17 -fsyntax-only "-I${SOURCE_DIR}/src" "${source}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${failed} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile_read(ShowFPS failed out)
if(failed)
  message(FATAL_ERROR "SettingNames: a read of Setting::ShowFPS does not compile:\n${out}")
endif()
compile_read(ShowFSP failed out)
if(NOT failed)
  message(FATAL_ERROR "SettingNames: a read of the misspelt Setting::ShowFSP compiles")
endif()
if(NOT out MATCHES "ShowFSP")
  message(FATAL_ERROR "SettingNames: the compiler refused the misspelt read without naming it:\n${out}")
endif()
message(STATUS "SettingNames: Setting::ShowFPS compiles, Setting::ShowFSP is refused")
