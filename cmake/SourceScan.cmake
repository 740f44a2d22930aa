# The source checks' one reader of the tree (Layering, ThreadStarts, WideCalls, DesignDocument): which files are the
# product's, a file's code without its comments, and a check's list of reasoned exceptions, whose entries a check no
# longer needs fail it. Include it after setting SOURCE_DIR.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST), as the functions below are called

# The product's sources: the libraries' and the engine's headers (src/, include/) and the two programs' folders.
set(SOURCE_SCAN_PRODUCT_FOLDERS "src" "include" "Velmora 3D" "Velmora 3D Settings")
set(SOURCE_SCAN_EXTENSIONS cpp c h hpp inl)

# source_scan_files(OUT FOLDER...): the C and C++ sources under the folders, relative to SOURCE_DIR, sorted.
function(source_scan_files out)
  set(patterns)
  foreach(folder IN LISTS ARGN)
    foreach(extension IN LISTS SOURCE_SCAN_EXTENSIONS)
      list(APPEND patterns "${SOURCE_DIR}/${folder}/*.${extension}")
    endforeach()
  endforeach()
  set(found)
  if(patterns)
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" ${patterns})
  endif()
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# source_scan_product_files(OUT): the product's sources; none found ends the check (a wrong SOURCE_DIR passes nothing).
function(source_scan_product_files out)
  source_scan_files(found ${SOURCE_SCAN_PRODUCT_FOLDERS})
  if(NOT found)
    message(FATAL_ERROR "no product sources under ${SOURCE_DIR}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# source_scan_code(PATH OUT [BLANK_STRINGS]): the file's text without its comments (// and /* */), each comment's line
# breaks kept so that line numbers hold; string and character literals stay whole, so that a // or /* inside one is
# text, and a quote inside a comment is comment. BLANK_STRINGS blanks the literals' text too (their quotes and prefix
# stay: L"  "; every character keeps its offset), for a check of calls that a message's words must not pass for.
function(source_scan_code path out)
  file(READ "${SOURCE_DIR}/${path}" text)
  # The text is cut into tokens as a CMake list: its own semicolons, backslashes (which escape a separator) and square
  # brackets (inside which none splits) stand in as control characters until it is whole again.
  string(ASCII 1 semicolon)
  string(ASCII 2 backslash)
  string(ASCII 3 open_bracket)
  string(ASCII 4 close_bracket)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\\" "${backslash}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  set(line_comment "//[^\n]*")
  set(block_comment "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/")
  set(string_literal "\"[^\"${backslash}\n]*(${backslash}.[^\"${backslash}\n]*)*\"")
  set(char_literal "'[^'${backslash}\n]*(${backslash}.[^'${backslash}\n]*)*'")
  # Any other run of text, or one character that starts none of the above (a lone slash, an unclosed quote).
  set(other "[^\"'/]+")
  string(REGEX MATCHALL "${line_comment}|${block_comment}|${string_literal}|${char_literal}|${other}|." tokens "${text}")
  set(code "")
  set(blank_strings OFF)
  if("BLANK_STRINGS" IN_LIST ARGN)
    set(blank_strings ON)
  endif()
  foreach(token IN LISTS tokens)
    if(token MATCHES "^/[/*]")
      # A block comment leaves its line breaks, or one blank: it parts what it stood between.
      if(token MATCHES "^/\\*")
        string(REGEX REPLACE "[^\n]" "" token "${token}")
        if(token STREQUAL "")
          set(token " ")
        endif()
        string(APPEND code "${token}")
      endif()
    elseif(blank_strings AND token MATCHES "^([\"'])(.+)[\"']$")
      set(quote "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "[^\n]" " " blank "${CMAKE_MATCH_2}")
      string(APPEND code "${quote}${blank}${quote}")
    else()
      string(APPEND code "${token}")
    endif()
  endforeach()
  string(REPLACE "${semicolon}" ";" code "${code}")
  string(REPLACE "${backslash}" "\\" code "${code}")
  string(REPLACE "${open_bracket}" "[" code "${code}")
  string(REPLACE "${close_bracket}" "]" code "${code}")
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# source_scan_includes(PATH OUT): the file's #include lines, quoted or in angle brackets, as its code holds them (an
# include in a comment is none).
function(source_scan_includes path out)
  source_scan_code("${path}" code)
  source_scan_includes_of_code("${code}" lines)
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# source_scan_includes_of_code(CODE OUT): the same of a file's code that source_scan_code gave.
function(source_scan_includes_of_code code out)
  string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<][^\n]*" lines "${code}")
  list(TRANSFORM lines REPLACE "^\n" "")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# source_scan_matches(CODE REGEX PREFIX): each match of REGEX in CODE, left to right, where the regex's first group is
# what leads to the match proper (the character before a name, a qualifier): PREFIX_count of them, and for each N from
# 1 PREFIX_N_line, the line (from 1) where the match proper starts, PREFIX_N_offset, its offset in CODE,
# PREFIX_N_match, the match proper, and PREFIX_N_after, the code from there on (at most 2,000 characters: a call's
# arguments end well before).
function(source_scan_matches code regex prefix)
  set(count 0)
  set(line 1)
  set(base 0)
  while(code MATCHES "${regex}")
    string(LENGTH "${CMAKE_MATCH_1}" lead)
    set(whole "${CMAKE_MATCH_0}")
    string(SUBSTRING "${whole}" ${lead} -1 match)
    string(FIND "${code}" "${whole}" at)
    math(EXPR at "${at} + ${lead}")
    string(SUBSTRING "${code}" 0 ${at} before)
    string(REGEX REPLACE "[^\n]" "" before "${before}")
    string(LENGTH "${before}" newlines)
    math(EXPR line "${line} + ${newlines}")
    math(EXPR base "${base} + ${at}")
    string(SUBSTRING "${code}" ${at} -1 code)
    math(EXPR count "${count} + 1")
    set("${prefix}_${count}_line" ${line} PARENT_SCOPE)
    set("${prefix}_${count}_offset" ${base} PARENT_SCOPE)
    set("${prefix}_${count}_match" "${match}" PARENT_SCOPE)
    string(SUBSTRING "${code}" 0 2000 after)
    set("${prefix}_${count}_after" "${after}" PARENT_SCOPE)
    # On past the match's first character, which a digit stands in for: a letter of a name, so that the rest of the
    # name ("fstream" of "ifstream") is no match of its own, yet the start of none.
    string(SUBSTRING "${code}" 1 -1 code)
    string(PREPEND code "0")
  endwhile()
  set("${prefix}_count" ${count} PARENT_SCOPE)
endfunction()

# source_scan_argument(TEXT PLACE OUT_ARGUMENT OUT_COUNT OUT_LENGTH): for a call whose text after its opening
# parenthesis is TEXT: its argument at PLACE (from 1), blanks trimmed, empty past the last; how many arguments it
# has; and the length of the text up to its closing parenthesis (all of it when that never comes). Brackets nest;
# a comma in a string or character literal is text.
function(source_scan_argument text place out_argument out_count out_length)
  set(depth 0)
  set(index 1)
  set(argument "")
  set(consumed 0)
  set(empty ON)
  while(NOT text STREQUAL "")
    if(text MATCHES "^[^][(){},\"']+")
      set(run "${CMAKE_MATCH_0}")
    elseif(text MATCHES "^(\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*')")
      set(run "${CMAKE_MATCH_0}")
    else()
      string(SUBSTRING "${text}" 0 1 run)
      if(run MATCHES "[[({]")
        math(EXPR depth "${depth} + 1")
      elseif(run MATCHES "[])}]")
        if(depth EQUAL 0)
          break()
        endif()
        math(EXPR depth "${depth} - 1")
      elseif(run STREQUAL "," AND depth EQUAL 0)
        math(EXPR index "${index} + 1")
        math(EXPR consumed "${consumed} + 1")
        string(SUBSTRING "${text}" 1 -1 text)
        continue()
      endif()
    endif()
    if(NOT run MATCHES "^[ \t\r\n]*$")
      set(empty OFF)
    endif()
    if(index EQUAL place)
      string(APPEND argument "${run}")
    endif()
    string(LENGTH "${run}" length)
    math(EXPR consumed "${consumed} + ${length}")
    string(SUBSTRING "${text}" ${length} -1 text)
  endwhile()
  if(empty)
    set(index 0)
  endif()
  string(STRIP "${argument}" argument)
  set(${out_argument} "${argument}" PARENT_SCOPE)
  set(${out_count} ${index} PARENT_SCOPE)
  set(${out_length} ${consumed} PARENT_SCOPE)
endfunction()

# A check's exceptions: a list of entries "FILE|WHAT|WHY", the file relative to SOURCE_DIR, what it may do there (a
# call's name, a start routine) and why.
#
# source_scan_exception(LIST PATH WORDS OUT): the reason of the entry of the list named LIST for PATH whose WHAT is
# one of WORDS, empty when none; the entry counts as used.
function(source_scan_exception list path words out)
  set(reason "")
  foreach(entry IN LISTS ${list})
    if(NOT entry MATCHES "^([^|]+)\\|([^|]+)\\|(.+)$")
      message(FATAL_ERROR "the exception \"${entry}\" of ${list} is not FILE|WHAT|WHY (a semicolon splits an entry)")
    endif()
    set(entry_path "${CMAKE_MATCH_1}")
    set(entry_what "${CMAKE_MATCH_2}")
    if(entry_path STREQUAL path AND entry_what IN_LIST words)
      set(reason "${CMAKE_MATCH_3}")
      set_property(GLOBAL APPEND PROPERTY "source_scan_used_${list}" "${entry_path}|${entry_what}")
      break()
    endif()
  endforeach()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# source_scan_stale_exceptions(LIST OUT): the entries of LIST no file used, as "FILE: WHAT", so that a list keeps no
# entry the code no longer needs.
function(source_scan_stale_exceptions list out)
  get_property(used GLOBAL PROPERTY "source_scan_used_${list}")
  set(stale)
  foreach(entry IN LISTS ${list})
    string(REGEX MATCH "^[^|]*\\|[^|]*" key "${entry}")
    if(NOT key IN_LIST used)
      string(REPLACE "|" ": " shown "${key}")
      list(APPEND stale "${shown}")
    endif()
  endforeach()
  set(${out} "${stale}" PARENT_SCOPE)
endfunction()
