# The WebAssembly build (CMakePresets.json's web preset, or `emcmake cmake`): the toolchain's
# flags, and the two C libraries the pictures need, compiled from Debian's own source packages
# (scripts/common.sh fetch_debian_source), the versions the native build links, so that the PNG and
# GIF bytes are the native ones (Emscripten's own ports would need the internet). The targets
# above are the native build's; entries/page is built here only, and so are the Node options of
# the tools.
enable_language(C)
if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "" FORCE)
endif()

# Optimised for size where compiled, while each link chooses its own level: the tools link for
# size, the page for speed (an -Os anywhere on a link line would also hold back a later -O3).
foreach(language C CXX)
  string(REGEX REPLACE "-O[sz0-3]" "" CMAKE_${language}_FLAGS_MINSIZEREL
                       "${CMAKE_${language}_FLAGS_MINSIZEREL}")
endforeach()
add_compile_options($<$<CONFIG:MinSizeRel>:-Os>)

# em++'s optimiser loads Debian's acorn from here.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
find_program(NODE_PROGRAM node REQUIRED)
# The tools the build runs (make-driver) run under Node; without the flag Node 18+ tries to fetch
# the program's own file.
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_PROGRAM} --no-experimental-fetch)

# C++ exceptions carry the program's end and the replay's end of script. Link-time optimisation
# takes a tenth off the page.
add_compile_options(-fexceptions -flto)
add_link_options(-fexceptions -flto)

# Node programs on the real file system, ending with their exit status.
set(NODE_TOOL_OPTIONS $<$<CONFIG:MinSizeRel>:-Os> -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node)

# matrix_plane_debian_library(NAME ALIAS SOURCE_DIR FILE...): a static library of the C files of an
# unpacked Debian source, as the alias its native package's CMake module gives.
function(matrix_plane_debian_library name alias dir)
  if(NOT EXISTS ${dir}/${ARGV3}.c)
    message(FATAL_ERROR "No ${name} source in ${dir}: run scripts/web, or set the cache "
                        "variable to an unpacked ${name} source tree.")
  endif()
  set(files ${ARGN})
  list(TRANSFORM files PREPEND ${dir}/)
  list(TRANSFORM files APPEND .c)
  add_library(${name} STATIC ${files})
  target_include_directories(${name} SYSTEM PUBLIC ${dir})
  target_compile_definitions(${name} PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
  target_compile_options(${name} PRIVATE -w)
  add_library(${alias} ALIAS ${name})
endfunction()

set(MATRIX_PLANE_ZLIB_SOURCE ${CMAKE_SOURCE_DIR}/build-deps/zlib
    CACHE PATH "Debian's zlib source, unpacked (scripts/common.sh fetch_debian_source)")
matrix_plane_debian_library(
  zlib ZLIB::ZLIB ${MATRIX_PLANE_ZLIB_SOURCE} adler32 compress crc32 deflate gzclose gzlib gzread
  gzwrite inflate infback inftrees inffast trees uncompr zutil)
# Only zlib streams are made and read here (PNG, the recordings), never gzip files: without gzip
# deflate and inflate need no CRC-32 and its tables, a tenth of the page.
target_compile_definitions(zlib PRIVATE NO_GZIP)

set(MATRIX_PLANE_GIFLIB_SOURCE ${CMAKE_SOURCE_DIR}/build-deps/giflib
    CACHE PATH "Debian's giflib source, unpacked (scripts/common.sh fetch_debian_source)")
matrix_plane_debian_library(
  giflib GIF::GIF ${MATRIX_PLANE_GIFLIB_SOURCE} dgif_lib egif_lib gif_err gif_font gif_hash gifalloc
  openbsd-reallocarray quantize)
