# The layering check: every quoted #include of the product's sources must reach its own layer or one of an earlier
# row in the README's layout table (its rows, top to bottom, are the layers from the lowest up); the screensaver
# module includes Utils alone; inside the player, Woodland/ includes no other player folder and a feature reaches
# App/ from its set-up step only. Each include that breaks a rule fails with one line naming the file, the include
# and the rule.
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckLayers.cmake
# ctest runs it as the test Layering; a plant in any source shows it failing.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# The layers, from the README's layout table: each row whose folder is a product folder, in the table's order.
file(STRINGS "${SOURCE_DIR}/README.md" rows REGEX "^\\| `[^`]+` \\|")
set(layers)
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\| `([^`]+)` \\|.*" "\\1" folder "${row}")
  if(folder MATCHES "^(src/|include/|Velmora 3D)")
    list(APPEND layers "${folder}")
  endif()
endforeach()
set(module "Velmora 3D Settings")
foreach(required "src/Utils" "Velmora 3D" "${module}")
  if(NOT "${required}" IN_LIST layers)
    message(FATAL_ERROR "Layering: the README's layout table has no row for `${required}`")
  endif()
endforeach()

# The layer of a path inside the repository: the longest table folder it lies in (src/Scene/Scene.pb before
# src/Scene), empty for a path outside every layer.
function(layer_of path out)
  set(best "")
  foreach(folder IN LISTS layers)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" best_length)
    if(path MATCHES "^${folder}/" AND length GREATER best_length)
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(roots "src" "include")
set(failures 0)
set(checked 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.hpp" "${SOURCE_DIR}/${layer}/*.inl"
    "${SOURCE_DIR}/${layer}/*.cpp" "${SOURCE_DIR}/${layer}/*.c")
  foreach(source IN LISTS sources)
    layer_of("${source}" own)
    if(NOT own STREQUAL layer)
      continue() # a deeper row's file, checked with its own layer
    endif()
    list(FIND layers "${own}" own_rank)
    get_filename_component(source_dir "${source}" DIRECTORY)
    # Top-level program folders include their own files from their root as well; the player's folder comes last,
    # so that a library reaching for the woodland's headers is seen too.
    if(own MATCHES "^Velmora 3D")
      set(search "${source_dir}" "${own}" ${roots} "Velmora 3D")
    else()
      set(search "${source_dir}" ${roots} "Velmora 3D")
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      set(target "")
      foreach(dir IN LISTS search)
        if(EXISTS "${SOURCE_DIR}/${dir}/${included}")
          get_filename_component(target "${SOURCE_DIR}/${dir}/${included}" ABSOLUTE)
          file(RELATIVE_PATH target "${SOURCE_DIR}" "${target}")
          break()
        endif()
      endforeach()
      if(target STREQUAL "")
        continue() # generated, or the system's
      endif()
      math(EXPR checked "${checked} + 1")
      # Inside the player: the shared words in Woodland/ include no other player folder, and a feature includes
      # App/ from its set-up step (Velmora*.cpp, a member of the scene application) only.
      if(source MATCHES "^Velmora 3D/Woodland/" AND target MATCHES "^Velmora 3D/" AND NOT target MATCHES "^Velmora 3D/Woodland/")
        message("${source}: #include \"${included}\": Woodland/ holds what the player's folders share and includes none of them")
        math(EXPR failures "${failures} + 1")
      elseif(target MATCHES "^Velmora 3D/App/" AND NOT source MATCHES "^Velmora 3D/(App/|WinMain\\.cpp$|[^/]+/Velmora[^/]*\\.cpp$)")
        message("${source}: #include \"${included}\": a feature includes App/ from its set-up step (Velmora*.cpp) only")
        math(EXPR failures "${failures} + 1")
      endif()
      layer_of("${target}" their)
      if(their STREQUAL "" OR their STREQUAL own)
        continue()
      endif()
      list(FIND layers "${their}" their_rank)
      if(own STREQUAL module AND NOT their STREQUAL "src/Utils")
        message("${source}: #include \"${included}\" reaches `${their}`, but the module includes `src/Utils` alone")
        math(EXPR failures "${failures} + 1")
      elseif(their_rank GREATER own_rank)
        message("${source}: #include \"${included}\" reaches `${their}`, a later row of the README's layout table than `${own}` (a layer includes only the rows before its own)")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "Layering: ${failures} include(s) break the layering")
endif()
message(STATUS "Layering: ${checked} includes inside the tree, none breaking the layering")
