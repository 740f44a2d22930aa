# Names with no ANSI form (a song, a profile, a folder in another script) work only where every call that takes or
# gives a path or a user's text is the wide one. The programs compile with UNICODE (cmake/VelmoraTargets.cmake), so a
# generic name (CreateFile, MessageBox) is the wide call and given a narrow string does not compile; this check
# judges what the compiler lets through, in the product's code without comments (SourceScan.cmake):
# - an ANSI call of that kind named outright (CreateFileA, GetCommandLineA...);
# - a narrow call of the C run-time on a path (fopen, _open, freopen, _stat64, remove, rename...), whose name the
#   run-time reads in the ANSI code page;
# - a C++ file stream (std::ifstream, std::ofstream...) whose statement gives it no wide name.
# Each fails, naming file, line and call, unless the list below names its file and call with the reason it may stay;
# an exception no longer needed fails too, so the list stays short.
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckWideCalls.cmake
# ctest runs it as the test WideCalls, and WideCallsPlants (tests/Harness) plants a narrow call of each kind.
cmake_minimum_required(VERSION 3.20)
cmake_policy(SET CMP0057 NEW)
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/SourceScan.cmake")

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
  GetDlgItemTextA MessageBoxA DragQueryFileA GetCommandLineA CommandLineToArgvA SearchPathA
  FindFirstChangeNotificationA CreateHardLinkA CreateSymbolicLinkA GetDiskFreeSpaceExA GetFinalPathNameByHandleA
  GetPrivateProfileStringA WritePrivateProfileStringA PathFileExistsA SHFileOperationA SHCreateDirectoryExA
  GetUserNameA _lopen _lcreat)
# The C run-time's calls that take a path (or give one, or the command line) in the ANSI code page; each has a wide
# twin (_wfopen, _wstat64, _wremove...). remove with its three arguments is the standard algorithm, not the run-time's.
set(narrow_runtime_calls
  fopen _fsopen freopen fopen_s freopen_s _open _sopen _sopen_s _creat _stat _stat32 _stat64 _stati64 _stat32i64
  _stat64i32 stat _access _access_s access _mkdir mkdir _rmdir rmdir _unlink unlink remove rename _chdir chdir _getcwd
  getcwd _fullpath _findfirst _findfirst32 _findfirst64 _findfirsti64 tmpnam _tempnam _popen system getenv _putenv
  _dupenv_s _spawnl _spawnlp _spawnv _spawnvp _execl _execlp _execv _execvp)
set(narrow_runtime_names __argv _pgmptr _get_pgmptr)
# The file streams: opened with a narrow name they read it in the ANSI code page; a wide name (WideFromUtf8, L"...")
# in the same statement is the wide open.
set(file_streams ifstream ofstream fstream filebuf basic_ifstream basic_ofstream basic_fstream basic_filebuf)
set(wide_name "WideFromUtf8|L\"|wstring|wchar_t|filesystem::path")

# FILE|CALL|WHY: the narrow call stays there.
set(exceptions
  # Nothing of a user's crosses these.
  "src/Sound/WaveSoundRead.cpp|mmioOpenA|the open of a sound held in memory: no name"
  "src/D3DApplication/BenchStats.cpp|GetEnvironmentVariableA|the benchmark's own switch, digits"
  "Velmora 3D Settings/SettingsDlgHandlers.cpp|ShellExecuteA|our web address"
  "Velmora 3D Settings/DialogText.cpp|GetWindowTextA|a caption of our own resources, the key of its translation"
  "src/Utils/LanguageManager.cpp|GetWindowTextA|a caption of our own resources, the key of its translation"
  "src/Utils/LanguageManager.cpp|SetWindowTextA|our translations, in their language's code page"
  "src/D3DApplication/d3dapp/FrameworkPlatform.cpp|MessageBoxA|the framework's own messages, in the language's code page"
  "src/Scene/ControlledCamera.cpp|fopen|the debug camera's states, a fixed name in the current folder"
  # Our texture cache's own methods, named after the calls they replace: they read the file through the wide calls.
  "src/Graphics/ResourceManager.h|D3DXCreateTextureFromFileExA|the cache's own method, reading through the wide calls"
  "src/Graphics/ResourceManager.h|D3DXCreateTextureFromFileA|the cache's own method, reading through the wide calls"
  "src/Graphics/ResourceManagerDevice.cpp|D3DXCreateTextureFromFileExA|the cache's own method (its definition)"
  "src/Graphics/ResourceManagerDevice.cpp|D3DXCreateTextureFromFileA|the cache's own method (its definition)"
  "src/Graphics/Font.cpp|D3DXCreateTextureFromFileExA|the cache's own method, reading through the wide calls"
  # Helpers no program calls (the render tests and the benchmark's tools do, with names of their own folders).
  "src/DrawingUtils/D3DUtil.cpp|D3DXCreateTextureFromFileExA|a helper no program calls"
  "src/DrawingUtils/D3DUtil.cpp|D3DXAssembleShaderFromFileA|a helper no program calls"
  # Developer dumps and caches, into folders of fixed names relative to the current folder, with files named after
  # the scene's objects and effects: no text of a user's.
  "src/Graphics/DeviceStateDump.cpp|D3DXSaveSurfaceToFileA|a developer's device dump, beside its fopen'd files"
  "src/Graphics/DeviceStateDump.cpp|CreateDirectoryA|a developer's device dump, for its fopen'd files"
  "src/Graphics/DeviceStateDump.cpp|fopen|a developer's device dump, into a folder named after a scene object"
  "src/Scene/MeshRender.cpp|CreateDirectoryA|a developer's mesh dump, for its fopen'd file"
  "src/Scene/MeshRender.cpp|fopen|a developer's mesh dump, into a folder named after a scene object"
  "src/Scene/Material/MaterialResolve.cpp|_mkdir|a developer's dump of the compiled effects, CompiledMetaEffects"
  "src/Scene/Material/MaterialResolve.cpp|fopen|a developer's dump of the compiled effects, named after the effect"
  "src/Scene/TangentCache.cpp|CreateDirectoryA|the tangent cache (off in the player), for its fopen'd files"
  "src/Scene/TangentCache.cpp|fopen|the tangent cache (off in the player), files named after the scene's meshes"
)

list(JOIN ansi_calls "|" ansi_pattern)
list(JOIN narrow_runtime_calls "|" runtime_pattern)
list(JOIN narrow_runtime_names "|" runtime_names_pattern)
list(JOIN file_streams "|" stream_pattern)
# A name standing alone; a run-time call by itself, as std:: or :: names it (never a member of an object or class).
set(word_lead "(^|[^A-Za-z0-9_])")
set(ansi_regex "${word_lead}(${ansi_pattern}|${runtime_names_pattern})([^A-Za-z0-9_]|$)")
set(runtime_regex "(^|[^A-Za-z0-9_.>:]|std::|[^A-Za-z0-9_:]::)(${runtime_pattern})[ \t\r\n]*\\(")
set(stream_regex "${word_lead}(${stream_pattern})([^A-Za-z0-9_]|$)")
set(any_regex "(${ansi_pattern}|${runtime_pattern}|${runtime_names_pattern}|${stream_pattern})")

source_scan_product_files(files)
set(failures 0)
function(judge path line name text what)
  source_scan_exception(exceptions "${path}" "${name}" reason)
  if(NOT reason)
    message("WideCalls: ${path}:${line}: `${text}` ${what}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

foreach(path IN LISTS files)
  source_scan_code("${path}" code)
  if(NOT code MATCHES "${any_regex}")
    continue()
  endif()
  # The run-time's calls and the streams in the code alone: a message's words are no call, an include no stream.
  source_scan_code("${path}" bare_code BLANK_STRINGS)
  string(REGEX MATCHALL "#[ \t]*include[^\n]*" includes "${bare_code}")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "." " " blank "${include}")
    string(REPLACE "${include}" "${blank}" bare_code "${bare_code}")
  endforeach()
  source_scan_matches("${code}" "${ansi_regex}" ansi)
  foreach(index RANGE 1 ${ansi_count})
    if(index GREATER ansi_count)
      break()
    endif()
    string(REGEX REPLACE "[^A-Za-z0-9_]$" "" name "${ansi_${index}_match}")
    judge("${path}" ${ansi_${index}_line} "${name}" "${name}"
      "takes or gives a path or a user's text in the ANSI code page: use the wide call")
  endforeach()
  source_scan_matches("${bare_code}" "${runtime_regex}" runtime)
  foreach(index RANGE 1 ${runtime_count})
    if(index GREATER runtime_count)
      break()
    endif()
    string(REGEX REPLACE "[ \t\r\n]*\\($" "" name "${runtime_${index}_match}")
    string(LENGTH "${runtime_${index}_match}" head)
    string(SUBSTRING "${runtime_${index}_after}" ${head} -1 rest)
    source_scan_argument("${rest}" 1 first arguments length)
    if(name STREQUAL "remove" AND NOT arguments EQUAL 1)
      continue()
    endif()
    math(EXPR length "${head} + ${length} + 1")
    string(SUBSTRING "${code}" ${runtime_${index}_offset} ${length} text)
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    judge("${path}" ${runtime_${index}_line} "${name}" "${text}"
      "reads its path in the ANSI code page: use the run-time's wide call (_wfopen, _wstat64, _wremove...) with WideFromUtf8")
  endforeach()
  source_scan_matches("${bare_code}" "${stream_regex}" stream)
  foreach(index RANGE 1 ${stream_count})
    if(index GREATER stream_count)
      break()
    endif()
    string(REGEX REPLACE "[^A-Za-z0-9_]$" "" name "${stream_${index}_match}")
    # The statement the stream is named in: up to its end, or the block it opens.
    string(REGEX MATCH "^[^;{]*" statement "${stream_${index}_after}")
    if(NOT statement MATCHES "${wide_name}" AND NOT statement MATCHES "^${name}[ \t\r\n]*&")
      string(LENGTH "${statement}" length)
      string(SUBSTRING "${code}" ${stream_${index}_offset} ${length} text)
      string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
      judge("${path}" ${stream_${index}_line} "${name}" "${text}"
        "opens a file stream by a narrow name, read in the ANSI code page: give it WideFromUtf8's wide name")
    endif()
  endforeach()
endforeach()

source_scan_stale_exceptions(exceptions stale)
foreach(entry IN LISTS stale)
  message("WideCalls: ${entry} is excepted but no longer called: take its line out of cmake/CheckWideCalls.cmake")
  math(EXPR failures "${failures} + 1")
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "WideCalls: ${failures} narrow call(s) with a path or a user's text")
endif()
list(LENGTH files file_count)
list(LENGTH exceptions exception_count)
message(STATUS "WideCalls: ${file_count} files, no narrow call with a path or a user's text but the "
  "${exception_count} excepted")
