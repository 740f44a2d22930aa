# Names with no ANSI form (a song, a profile, a folder in another script) work only where every call that takes or
# gives a path or a user's text is the wide one. The programs compile with UNICODE (cmake/VelmoraTargets.cmake), so a
# generic name (CreateFile, MessageBox) is the wide call and given a narrow string does not compile; this check
# judges what the compiler lets through, in the product's code without comments (SourceScan.cmake):
# - an ANSI call of that kind named outright (CreateFileA, GetCommandLineA...);
# - a narrow call of the C run-time on a path (fopen, _open, freopen, _stat64, remove, rename...), whose name the
#   run-time reads in the ANSI code page;
# - a C++ file stream (std::ifstream, std::ofstream...) whose statement gives it no wide name nor a path;
# - a std::filesystem::path made from a narrow string (constructed, assigned, given to a filesystem call, joined with
#   / or append), which mingw's libstdc++ reads in the ANSI code page: a name of another script fails to open. A
#   wide name (WideFromUtf8, L"..."), another path, or a literal of plain ASCII (the same in every code page) is
#   no narrow string.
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
# The filesystem library's calls that take a path, each with the places of its paths: what they are given becomes one.
set(path_calls
  exists=1 is_directory=1 is_regular_file=1 is_empty=1 file_size=1 last_write_time=1 status=1 symlink_status=1
  remove=1 remove_all=1 create_directory=1 create_directories=1 absolute=1 canonical=1 weakly_canonical=1
  relative=1+2 proximate=1+2 resize_file=1 permissions=1 space=1 current_path=1 directory_iterator=1
  recursive_directory_iterator=1 directory_entry=1 rename=1+2 copy=1+2 copy_file=1+2 copy_symlink=1+2
  create_hard_link=1+2 create_symlink=1+2 create_directory_symlink=1+2 equivalent=1+2 u8path=0)
# A path's own calls that make a part of it from their argument.
set(path_members append concat replace_filename replace_extension)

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
    # A stream opened by a path the file declares (its making judged as a path's below) has a wide name.
    set(by_path OFF)
    if(statement MATCHES "^${name}[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*[({][ \t\r\n]*([A-Za-z_][A-Za-z0-9_]*)[ \t\r\n]*[)}]")
      if(bare_code MATCHES "(^|[^A-Za-z0-9_])path[ \t\r\n&*]+(const[ \t\r\n]+)?${CMAKE_MATCH_1}[^A-Za-z0-9_]")
        set(by_path ON)
      endif()
    endif()
    if(NOT statement MATCHES "${wide_name}" AND NOT statement MATCHES "^${name}[ \t\r\n]*&" AND NOT by_path)
      string(LENGTH "${statement}" length)
      string(SUBSTRING "${code}" ${stream_${index}_offset} ${length} text)
      string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
      judge("${path}" ${stream_${index}_line} "${name}" "${text}"
        "opens a file stream by a narrow name, read in the ANSI code page: give it WideFromUtf8's wide name")
    endif()
  endforeach()
endforeach()

# path_argument_is_narrow(TEXT PATH_NAMES OUT): whether what is given to a path is a narrow string: neither a wide
# name, nor a path (a name the file declares as one, a call that gives one, the library's own), nor ASCII literals.
function(path_argument_is_narrow text path_names out)
  set(narrow ON)
  set(leading "")
  if(text MATCHES "^[ \t\r\n(]*([A-Za-z_][A-Za-z0-9_]*)")
    set(leading "${CMAKE_MATCH_1}")
  endif()
  string(REGEX REPLACE "\"[ -!#-~]*\"" "" unquoted "${text}")
  if(text MATCHES "${wide_name}|(^|[^A-Za-z0-9_])[uU]\"|path[ \t\r\n]*\\(|${path_qualifier}"
      OR (leading AND leading IN_LIST path_names) OR unquoted MATCHES "^[ \t\r\n]*$")
    set(narrow OFF)
  endif()
  set(${out} ${narrow} PARENT_SCOPE)
endfunction()

# judge_path_value(PATH LINE VALUE SHOWN): a path made from VALUE at that line, shown as SHOWN.
function(judge_path_value path line value shown)
  path_argument_is_narrow("${value}" "${path_names}" narrow)
  if(narrow)
    string(REGEX REPLACE "[ \t\r\n]+" " " shown "${shown}")
    judge("${path}" ${line} "std::filesystem::path" "${shown}"
      "makes a std::filesystem::path from a narrow string, which mingw's libstdc++ reads in the ANSI code page: give it WideFromUtf8's wide name")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# judge_path_arguments(PATH LINE CODE OFFSET HEAD PLACES): the arguments at PLACES ("1", "1+2") of the call or
# construction whose text starts at OFFSET in CODE, HEAD characters before its opening bracket.
function(judge_path_arguments path line code offset head places)
  string(SUBSTRING "${code}" ${offset} 2000 call)
  math(EXPR open "${head} + 1")
  string(SUBSTRING "${call}" ${open} -1 rest)
  source_scan_argument("${rest}" 1 first count length)
  math(EXPR length "${open} + ${length} + 1")
  string(SUBSTRING "${call}" 0 ${length} shown)
  string(REPLACE "+" ";" places "${places}")
  foreach(place IN LISTS places)
    source_scan_argument("${rest}" ${place} argument count length)
    path_argument_is_narrow("${argument}" "${path_names}" narrow)
    if(narrow AND NOT argument STREQUAL "")
      judge_path_value("${path}" ${line} "${argument}" "${shown}")
      break()
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

# judge_path_operand(PATH LINE CODE OFFSET HEAD): what follows HEAD characters of the code at OFFSET (after "= ", "/")
# up to the statement's end or the next operator, as what a path is made from.
function(judge_path_operand path line code offset head)
  string(SUBSTRING "${code}" ${offset} 2000 statement)
  string(REGEX REPLACE "[;{].*" "" statement "${statement}")
  string(SUBSTRING "${statement}" ${head} -1 value)
  source_scan_argument("${value}" 1 value count length)
  string(REGEX REPLACE "[ \t\r\n]*[/+].*" "" value "${value}")
  string(SUBSTRING "${statement}" 0 ${head} shown)
  judge_path_value("${path}" ${line} "${value}" "${shown} ${value}")
  set(failures ${failures} PARENT_SCOPE)
endfunction()

list(JOIN path_members "|" path_member_pattern)
set(path_call_names)
foreach(entry IN LISTS path_calls)
  string(REGEX REPLACE "=.*" "" call "${entry}")
  list(APPEND path_call_names "${call}")
endforeach()
list(JOIN path_call_names "|" path_call_pattern)
foreach(path IN LISTS files)
  file(READ "${SOURCE_DIR}/${path}" raw)
  if(NOT raw MATCHES "filesystem")
    continue()
  endif()
  source_scan_code("${path}" code)
  source_scan_code("${path}" bare_code BLANK_STRINGS)
  # The names the file gives the library: std::filesystem, an alias of it, or none after a using directive.
  set(qualifiers "(std::)?(experimental::)?filesystem::")
  string(REGEX MATCHALL "namespace[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*=[ \t\r\n]*(::)?std::(experimental::)?filesystem[ \t\r\n]*;"
    aliases "${bare_code}")
  foreach(alias IN LISTS aliases)
    string(REGEX REPLACE "^namespace[ \t\r\n]+([A-Za-z_][A-Za-z0-9_]*).*" "\\1" alias "${alias}")
    string(APPEND qualifiers "|${alias}::")
  endforeach()
  set(path_qualifier "(${qualifiers})")
  set(type_regex "(^|[^A-Za-z0-9_:])${path_qualifier}path([^A-Za-z0-9_]|$)")
  if(bare_code MATCHES "using[ \t\r\n]+(namespace[ \t\r\n]+(::)?std::(experimental::)?filesystem|(::)?std::(experimental::)?filesystem::path)[ \t\r\n]*;")
    set(type_regex "(^|[^A-Za-z0-9_:.>])(${qualifiers}|)path([^A-Za-z0-9_]|$)")
  endif()
  # The names the file declares as paths (a variable, a parameter, a member).
  set(path_names)
  source_scan_matches("${bare_code}" "${type_regex}" type)
  foreach(index RANGE 1 ${type_count})
    if(index GREATER type_count)
      break()
    endif()
    if(type_${index}_after MATCHES "^[^ \t\r\n&*(){}<>,;=]*path[ \t\r\n&*]+(const[ \t\r\n]+)?([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND path_names "${CMAKE_MATCH_2}")
    endif()
  endforeach()
  # Each path made: path(x), path{x}, path name(x), path name{x}, path name = x.
  foreach(index RANGE 1 ${type_count})
    if(index GREATER type_count)
      break()
    endif()
    set(after "${type_${index}_after}")
    if(after MATCHES "^([^ \t\r\n(){}<>,;&*]*path[ \t\r\n]*)[({]")
      string(LENGTH "${CMAKE_MATCH_1}" head)
      judge_path_arguments("${path}" ${type_${index}_line} "${code}" ${type_${index}_offset} ${head} 1)
    elseif(after MATCHES "^([^ \t\r\n(){}<>,;&*]*path[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*)([({])")
      # A construction, not a function's declaration: its argument is no parameter ("const std::string& name").
      string(LENGTH "${CMAKE_MATCH_1}" head)
      math(EXPR open "${head} + 1")
      string(SUBSTRING "${after}" ${open} -1 rest)
      source_scan_argument("${rest}" 1 first count length)
      if(NOT first MATCHES "^(const[ \t\r\n]+)?[A-Za-z_][A-Za-z0-9_:<>]*[ \t\r\n&*]+[A-Za-z_][A-Za-z0-9_]*$")
        judge_path_arguments("${path}" ${type_${index}_line} "${code}" ${type_${index}_offset} ${head} 1)
      endif()
    elseif(after MATCHES "^([^ \t\r\n(){}<>,;&*]*path[ \t\r\n]+[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*=)[^=]")
      string(LENGTH "${CMAKE_MATCH_1}" head)
      judge_path_operand("${path}" ${type_${index}_line} "${code}" ${type_${index}_offset} ${head})
    endif()
  endforeach()
  # The library's calls that take a path, given a narrow string.
  source_scan_matches("${bare_code}" "(^|[^A-Za-z0-9_:])${path_qualifier}(${path_call_pattern})[ \t\r\n]*\\(" call)
  foreach(index RANGE 1 ${call_count})
    if(index GREATER call_count)
      break()
    endif()
    string(REGEX REPLACE "[ \t\r\n]*\\($" "" name "${call_${index}_match}")
    string(REGEX REPLACE ".*::" "" name "${name}")
    list(FIND path_call_names "${name}" at)
    list(GET path_calls ${at} entry)
    string(REGEX REPLACE ".*=" "" places "${entry}")
    if(places STREQUAL "0")
      continue()
    endif()
    string(LENGTH "${call_${index}_match}" head)
    math(EXPR head "${head} - 1")
    judge_path_arguments("${path}" ${call_${index}_line} "${code}" ${call_${index}_offset} ${head} "${places}")
  endforeach()
  # A path of the file joined with, or given a part by, a narrow string.
  if(path_names)
    list(REMOVE_DUPLICATES path_names)
    list(JOIN path_names "|" path_name_pattern)
    source_scan_matches("${bare_code}"
      "(^|[^A-Za-z0-9_.>:])(${path_name_pattern})[ \t\r\n]*(/=?|\\.[ \t\r\n]*(${path_member_pattern})[ \t\r\n]*\\()" join)
    foreach(index RANGE 1 ${join_count})
      if(index GREATER join_count)
        break()
      endif()
      string(LENGTH "${join_${index}_match}" head)
      if(join_${index}_match MATCHES "/=?$")
        judge_path_operand("${path}" ${join_${index}_line} "${code}" ${join_${index}_offset} ${head})
      else()
        math(EXPR head "${head} - 1")
        judge_path_arguments("${path}" ${join_${index}_line} "${code}" ${join_${index}_offset} ${head} 1)
      endif()
    endforeach()
  endif()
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
