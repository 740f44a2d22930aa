# Setup's defines are made by the build from src/Utils/ProductIdentity.h and src/Utils/SettingsContract.h (see
# installer/CMakeLists.txt). The check turns each define of the made files back into a compile-time comparison with
# the C++ name it stands for (APPLICATION_NAME with VELMORA_APPLICATION_NAME, SETTING_AppPath with Setting::AppPath,
# MAKER_SETTING_ClientGuid with MakerSetting::ClientGuid, RUN_VALUE with kRunAtStartupValue), counts the settings
# against the tables, and compiles that: a define that differs from what the programs use does not compile.
#   cmake -DSOURCE_DIR=<repository> -DCOMPILER=<C++ compiler> -DIDENTITY=<ProductIdentity.nsh>
#         -DSETTING_NAMES=<SettingNames.nsh> -DWORK_DIR=<scratch folder> -P cmake/CheckSetupDefines.cmake
# ctest runs it as the test SetupDefines.
cmake_minimum_required(VERSION 3.20)
foreach(required SOURCE_DIR COMPILER IDENTITY SETTING_NAMES WORK_DIR)
  if(NOT ${required})
    message(FATAL_ERROR "SetupDefines: define ${required}")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK_DIR}")

set(checks "")
set(defined)
set(text_settings 0)
set(maker_settings 0)
foreach(made IN ITEMS "${IDENTITY}" "${SETTING_NAMES}")
  file(STRINGS "${made}" lines REGEX "^!define ")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^!define ([A-Za-z_]+) \"([^\"]*)\"$")
      message(FATAL_ERROR "SetupDefines: ${made}: not a define of a text: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "\\" "\\\\" text "${CMAKE_MATCH_2}")
    list(APPEND defined "${name}")
    if(name STREQUAL "RUN_VALUE")
      set(cpp "kRunAtStartupValue")
    elseif(name MATCHES "^MAKER_SETTING_(.+)$")
      set(cpp "MakerSetting::${CMAKE_MATCH_1}.name")
      math(EXPR maker_settings "${maker_settings} + 1")
    elseif(name MATCHES "^SETTING_(.+)$")
      set(cpp "Setting::${CMAKE_MATCH_1}.name")
      math(EXPR text_settings "${text_settings} + 1")
    else()
      set(cpp "VELMORA_${name}")
    endif()
    string(APPEND checks "static_assert(Same(${cpp}, \"${text}\"), \"Setup's ${name} is not ${cpp}\");\n")
  endforeach()
endforeach()
# What VelmoraSetup.nsi takes from the made files.
foreach(name APPLICATION_NAME MAKER MAKER_KEY SETTINGS_KEY SAVED_DESKTOP_KEY WALLPAPER_NAME RUN_VALUE)
  if(NOT name IN_LIST defined)
    message(FATAL_ERROR "SetupDefines: Setup has no ${name}")
  endif()
endforeach()

set(source "${WORK_DIR}/SetupDefines.cpp")
file(WRITE "${source}" "#include \"Utils/ProductIdentity.h\"\n#include \"Utils/SettingsContract.h\"\n"
  "#include <iterator>\n"
  "constexpr bool Same(const char* a, const char* b)\n{\n"
  "    while (*a && *a == *b) ++a, ++b;\n    return *a == *b;\n}\n"
  "${checks}"
  "static_assert(std::size(kAllTextSettings) == ${text_settings}, \"Setup lacks a text setting\");\n"
  "static_assert(std::size(kAllMakerSettings) == ${maker_settings}, \"Setup lacks a maker-wide value\");\n")
execute_process(COMMAND "${COMPILER}" -std=c++17 -fsyntax-only "-I${SOURCE_DIR}/src" "${source}"
  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "SetupDefines: Setup's defines differ from the programs' names:\n${out}")
endif()
list(LENGTH defined count)
message(STATUS "SetupDefines: ${count} defines of Setup match the programs' names")
