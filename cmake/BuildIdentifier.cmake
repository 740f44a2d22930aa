# The build identifier (cmake/WriteBuildHash.cmake), made again at every build
# into the build folder; a resource script that includes "BuildHash.rc" gets it
# through velmora_embed_build_hash.
set(VELMORA_BUILD_HASH_DIR "${CMAKE_BINARY_DIR}/generated/BuildHash")
set(VELMORA_BUILD_HASH_RC "${VELMORA_BUILD_HASH_DIR}/BuildHash.rc")
add_custom_target(BuildHash
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DOUTPUT=${VELMORA_BUILD_HASH_RC}"
    -P "${CMAKE_SOURCE_DIR}/cmake/WriteBuildHash.cmake"
  BYPRODUCTS "${VELMORA_BUILD_HASH_RC}"
  COMMENT "Build identifier"
  VERBATIM)

# velmora_embed_build_hash(TARGET RC_SOURCE): RC_SOURCE (as the calling folder names it) includes "BuildHash.rc".
function(velmora_embed_build_hash target rc)
  add_dependencies(${target} BuildHash)
  target_include_directories(${target} PRIVATE "${VELMORA_BUILD_HASH_DIR}")
  # windres reports no dependencies: the resource is compiled again when the identifier changed.
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${VELMORA_BUILD_HASH_RC}")
endfunction()
