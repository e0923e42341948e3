# matrix_plane_library(NAME [PUBLIC target...] [PRIVATE target...])
#
# The library of the calling folder: its *.cpp, and its headers under include/, which is its include
# root and nobody else's. A target sees only the headers of the libraries it links, so an include
# that goes up a layer, from the program into a device or from one device into another, does not
# build. Each header must also compile on its own with just what its library links (the
# verify-headers target checks that): a header cannot lean on what its includer happens to have.
function(matrix_plane_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  add_library(${name} STATIC ${sources})
  target_sources(${name} PUBLIC FILE_SET HEADERS BASE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/include
                 FILES ${headers})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  set_target_properties(${name} PROPERTIES VERIFY_INTERFACE_HEADER_SETS ON)
endfunction()

# matrix_plane_uses_headers(TARGET library...): only the headers of the libraries, not their code.
# For the window module, which takes that code from the program that loads it.
function(matrix_plane_uses_headers target)
  foreach(library ${ARGN})
    target_include_directories(${target}
                               PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
endfunction()
