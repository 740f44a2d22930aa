# Names with no ANSI form (a song, a profile, a folder in another script) work only where every call that takes or
# gives a path or a user's text is the wide one: an ANSI call of that kind in src/ or the two programs fails here,
# unless the list below names its file and gives the reason. An exception no longer needed fails too, so the list
# stays short. Run as: cmake -DSOURCE_DIR=... -P this file.

cmake_policy(SET CMP0057 NEW)

# The ANSI calls that take or give a path or a user's text.
set(ansi_calls
  CreateFileA FindFirstFileA FindFirstFileExA FindNextFileA GetFileAttributesA GetFileAttributesExA SetFileAttributesA
  DeleteFileA CreateDirectoryA RemoveDirectoryA MoveFileA MoveFileExA CopyFileA ReplaceFileA GetTempPathA
  GetTempFileNameA GetFullPathNameA GetLongPathNameA GetShortPathNameA GetCurrentDirectoryA SetCurrentDirectoryA
  GetModuleFileNameA GetSystemDirectoryA GetWindowsDirectoryA SHGetSpecialFolderPathA SHGetFolderPathA
  GetOpenFileNameA GetSaveFileNameA mmioOpenA LoadLibraryA LoadLibraryExA ShellExecuteA ShellExecuteExA CreateProcessA
  GetFileVersionInfoA GetFileVersionInfoSizeA GetVolumeInformationA D3DXCreateTextureFromFileA
  D3DXCreateTextureFromFileExA D3DXSaveSurfaceToFileA D3DXAssembleShaderFromFileA D3DXCreateEffectFromFileA
  D3DXLoadSurfaceFromFileA D3DXGetImageInfoFromFileA RegQueryValueExA RegSetValueExA RegEnumValueA RegGetValueA
  RegDeleteValueA GetEnvironmentVariableA ExpandEnvironmentStringsA SetWindowTextA GetWindowTextA SetDlgItemTextA
  GetDlgItemTextA MessageBoxA DragQueryFileA)

# file|call|why: the ANSI call stays there.
set(exceptions
  # Nothing of a user's crosses these.
  "src/Sound/WaveSoundRead.cpp|mmioOpenA|the open of a sound held in memory: no name"
  "src/D3DApplication/BenchStats.cpp|GetEnvironmentVariableA|the benchmark's own switch, digits"
  "Velmora 3D Settings/SettingsDlgHandlers.cpp|ShellExecuteA|our web address"
  "Velmora 3D Settings/DialogText.cpp|GetWindowTextA|a caption of our own resources, the key of its translation"
  "src/Utils/LanguageManager.cpp|GetWindowTextA|a caption of our own resources, the key of its translation"
  "src/Utils/LanguageManager.cpp|SetWindowTextA|our translations, in their language's code page"
  "src/D3DApplication/d3dapp/FrameworkPlatform.cpp|MessageBoxA|the framework's own messages, in the language's code page"
  # Our texture cache's own methods, named after the calls they replace: they read the file through the wide calls.
  "src/Graphics/ResourceManager.h|D3DXCreateTextureFromFileExA|the cache's own method, reading through the wide calls"
  "src/Graphics/ResourceManager.h|D3DXCreateTextureFromFileA|the cache's own method, reading through the wide calls"
  "src/Graphics/ResourceManagerDevice.cpp|D3DXCreateTextureFromFileExA|the cache's own method (its definition)"
  "src/Graphics/ResourceManagerDevice.cpp|D3DXCreateTextureFromFileA|the cache's own method (its definition)"
  "src/Graphics/Font.cpp|D3DXCreateTextureFromFileExA|the cache's own method, reading through the wide calls"
  # Helpers no program calls (the render tests and the benchmark's tools do, with names of their own folders).
  "src/DrawingUtils/D3DUtil.cpp|D3DXCreateTextureFromFileExA|a helper no program calls"
  "src/DrawingUtils/D3DUtil.cpp|D3DXAssembleShaderFromFileA|a helper no program calls"
  # Developer dumps and caches, whose files the run-time's fopen writes in the same code page beside them.
  "src/Graphics/DeviceStateDump.cpp|D3DXSaveSurfaceToFileA|a developer's device dump, beside its fopen'd files"
  "src/Graphics/DeviceStateDump.cpp|CreateDirectoryA|a developer's device dump, for its fopen'd files"
  "src/Scene/MeshRender.cpp|CreateDirectoryA|a developer's mesh dump, for its fopen'd file"
  "src/Scene/TangentCache.cpp|CreateDirectoryA|the tangent cache (off in the player), for its fopen'd files"
)

set(roots "${SOURCE_DIR}/src" "${SOURCE_DIR}/Velmora 3D" "${SOURCE_DIR}/Velmora 3D Settings")
set(files "")
foreach(root IN LISTS roots)
  file(GLOB_RECURSE found "${root}/*.cpp" "${root}/*.h" "${root}/*.c")
  list(APPEND files ${found})
endforeach()
if(NOT files)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()

string(REPLACE ";" "|" call_pattern "${ansi_calls}")
set(found_pairs "")
set(failures "")
foreach(path IN LISTS files)
  file(READ "${path}" text)
  # Only text that can hold a call: a quick look first, the file's lines only when it may.
  if(NOT text MATCHES "(${call_pattern})")
    continue()
  endif()
  file(RELATIVE_PATH relative "${SOURCE_DIR}" "${path}")
  file(STRINGS "${path}" lines)
  foreach(line IN LISTS lines)
    # A comment's words are no call.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(REGEX MATCHALL "[A-Za-z0-9_]+" words "${code}")
    foreach(word IN LISTS words)
      if(word IN_LIST ansi_calls)
        list(APPEND found_pairs "${relative}|${word}")
      endif()
    endforeach()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES found_pairs)

set(excepted_pairs "")
foreach(exception IN LISTS exceptions)
  string(REGEX MATCH "^[^|]+\\|[^|]+" pair "${exception}")
  list(APPEND excepted_pairs "${pair}")
endforeach()

foreach(pair IN LISTS found_pairs)
  if(NOT pair IN_LIST excepted_pairs)
    string(REPLACE "|" ": " shown "${pair}")
    list(APPEND failures "${shown} takes or gives a path or a user's text in the ANSI code page: use the wide call")
  endif()
endforeach()
foreach(pair IN LISTS excepted_pairs)
  if(NOT pair IN_LIST found_pairs)
    string(REPLACE "|" ": " shown "${pair}")
    list(APPEND failures "${shown} is excepted but no longer called: take its line out of cmake/CheckWideCalls.cmake")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" shown "${failures}")
  message(FATAL_ERROR "${shown}")
endif()
list(LENGTH files file_count)
list(LENGTH exceptions exception_count)
message(STATUS "${file_count} files: no ANSI call with a path or a user's text but the ${exception_count} excepted")
