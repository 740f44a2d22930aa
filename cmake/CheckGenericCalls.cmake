# The programs compile with UNICODE and _UNICODE (cmake/VelmoraTargets.cmake): a generic system name is the wide call,
# so one given a narrow string, whose text the ANSI form would read in the ANSI code page, does not compile. The check
# compiles one call of each family of generic names with the programs' definitions, given a wide string (it must
# compile) and a narrow one (it must not, for the string's type): the system's (CreateFile, MessageBox), D3DX's
# (D3DXCreateTextureFromFile) and the run-time's (_tfopen).
#   cmake -DCOMPILER=<C++ compiler> -DDEFINITIONS=<definitions, |-separated> -DWORK_DIR=<scratch folder>
#     -P cmake/CheckGenericCalls.cmake
# ctest runs it as the test GenericCalls.
cmake_minimum_required(VERSION 3.20)
foreach(required COMPILER DEFINITIONS WORK_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "GenericCalls: define ${required}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK_DIR}")
string(REPLACE "|" ";" definitions "${DEFINITIONS}")
list(TRANSFORM definitions PREPEND "-D")

# One call of each family, a line each: @TEXT@ stands for the string given, @MODE@ for a second one.
set(calls
  "HANDLE OpenWithCreateFile() { return CreateFile(@TEXT@, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)@END@ }"
  "int AskWithMessageBox() { return MessageBox(nullptr, @TEXT@, @TEXT@, MB_OK)@END@ }"
  "HRESULT LoadWithD3DXCreateTextureFromFile(IDirect3DDevice9* device, IDirect3DTexture9** texture) { return D3DXCreateTextureFromFile(device, @TEXT@, texture)@END@ }"
  "FILE* OpenWithTfopen() { return _tfopen(@TEXT@, @MODE@)@END@ }")
set(first_line 5) # after the includes

function(compile_calls name text mode out_failed out_output)
  string(JOIN "\n" code ${calls})
  string(REPLACE "@TEXT@" "${text}" code "${code}")
  string(REPLACE "@MODE@" "${mode}" code "${code}")
  string(ASCII 59 semicolon)
  string(REPLACE "@END@" "${semicolon}" code "${code}")
  set(source "${WORK_DIR}/${name}.cpp")
  file(WRITE "${source}" "#include <windows.h>\n#include <d3dx9.h>\n#include <cstdio>\n#include <tchar.h>\n${code}\n")
  execute_process(COMMAND "${COMPILER}" -std=c++17 -fsyntax-only ${definitions} "${source}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_failed} ${failed} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

set(failures 0)
compile_calls(Wide "L\"Zo\\u00eb.txt\"" "L\"rb\"" failed output)
if(failed)
  message("GenericCalls: the generic calls given wide strings do not compile:\n${output}")
  math(EXPR failures "${failures} + 1")
endif()
compile_calls(Narrow "\"Zoe.txt\"" "\"rb\"" failed output)
set(line ${first_line})
foreach(call IN LISTS calls)
  string(REGEX REPLACE "^[^ ]+ ([A-Za-z0-9]+)\\(.*" "\\1" name "${call}")
  if(NOT output MATCHES "Narrow\\.cpp:${line}:[0-9]+: error: [^\n]*const char")
    message("GenericCalls: ${name} given a narrow string compiles, or is refused for something else than the string: "
      "the programs' definitions make it the ANSI call:\n${output}")
    math(EXPR failures "${failures} + 1")
  endif()
  math(EXPR line "${line} + 1")
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "GenericCalls: ${failures} case(s) failed")
endif()
list(LENGTH calls count)
message(STATUS "GenericCalls: ${count} generic calls compile with a wide string and refuse a narrow one")
