# Imports the cross-built third-party libraries that scripts/bootstrap leaves
# in its cache (deps.cmake there names one install prefix per library).
set(VELMORA_DEPS_CACHE "$ENV{HOME}/.cache/velmora-deps" CACHE PATH "Where scripts/bootstrap put the dependencies")
if(NOT EXISTS "${VELMORA_DEPS_CACHE}/deps.cmake")
  message(FATAL_ERROR "No dependencies in ${VELMORA_DEPS_CACHE}: run scripts/bootstrap first")
endif()
include("${VELMORA_DEPS_CACHE}/deps.cmake")

function(velmora_import_static name prefix)
  add_library(Velmora::${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib IN LISTS ARGN)
    list(APPEND libs "${prefix}/lib/lib${lib}.a")
  endforeach()
  target_include_directories(Velmora::${name} SYSTEM INTERFACE "${prefix}/include")
  target_link_libraries(Velmora::${name} INTERFACE ${libs})
endfunction()

velmora_import_static(tinyxml "${VELMORA_DEP_tinyxml}" tinyxml)
velmora_import_static(lua "${VELMORA_DEP_lua5_1}" lua)
velmora_import_static(pugixml "${VELMORA_DEP_pugixml}" pugixml)
velmora_import_static(vorbis "${VELMORA_DEP_libvorbis}" vorbisfile vorbis)
target_link_libraries(Velmora::vorbis INTERFACE "${VELMORA_DEP_libogg}/lib/libogg.a")
target_include_directories(Velmora::vorbis SYSTEM INTERFACE "${VELMORA_DEP_libogg}/include")
velmora_import_static(curl "${VELMORA_DEP_curl}" curl)
target_compile_definitions(Velmora::curl INTERFACE CURL_STATICLIB)
target_link_libraries(Velmora::curl INTERFACE ws2_32 crypt32 secur32 bcrypt advapi32)
velmora_import_static(protobuf "${VELMORA_DEP_protobuf}" protobuf)

add_library(Velmora::boost INTERFACE IMPORTED GLOBAL)
target_include_directories(Velmora::boost SYSTEM INTERFACE "${VELMORA_DEP_headers}")
add_library(Velmora::json INTERFACE IMPORTED GLOBAL)
target_include_directories(Velmora::json SYSTEM INTERFACE "${VELMORA_DEP_headers}")

# GoogleTest, cross-built from Debian's sources.
velmora_import_static(gtest "${VELMORA_DEP_googletest}" gtest)
velmora_import_static(gtest_main "${VELMORA_DEP_googletest}" gtest_main gtest)
velmora_import_static(gmock "${VELMORA_DEP_googletest}" gmock)

find_program(VELMORA_PROTOC protoc REQUIRED)
