# The WebAssembly build (`emcmake cmake`): the same sources as the native build, with zlib compiled
# from Debian's source package (scripts/common.sh fetch_zlib_source). It makes
#   matrix-plane-replay.js  the replay tool for Node, on the real file system
#   matrix-plane.html       the program in one self-contained web page, on the canvas device
# Neither the window nor the terminal device is built here, and there are no unit tests.
enable_language(C)
if(NOT CMAKE_BUILD_TYPE OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "" FORCE)
endif()

# em++'s optimiser loads Debian's acorn from here.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
find_program(NODE_PROGRAM node REQUIRED)

# C++ exceptions carry the program's end and the replay's end of script. Link-time optimisation
# takes a tenth off the page.
add_compile_options(-fexceptions -flto)
add_link_options(-fexceptions -flto)

set(MATRIX_PLANE_ZLIB_SOURCE ${CMAKE_SOURCE_DIR}/build-deps/zlib
    CACHE PATH "Debian's zlib source, unpacked (scripts/common.sh fetch_zlib_source)")
if(NOT EXISTS ${MATRIX_PLANE_ZLIB_SOURCE}/deflate.c)
  message(FATAL_ERROR "No zlib source in ${MATRIX_PLANE_ZLIB_SOURCE}: run scripts/web, or set "
                      "MATRIX_PLANE_ZLIB_SOURCE to an unpacked zlib source tree.")
endif()
set(ZLIB_FILES adler32 compress crc32 deflate gzclose gzlib gzread gzwrite inflate infback inftrees
               inffast trees uncompr zutil)
list(TRANSFORM ZLIB_FILES PREPEND ${MATRIX_PLANE_ZLIB_SOURCE}/)
list(TRANSFORM ZLIB_FILES APPEND .c)
add_library(zlib STATIC ${ZLIB_FILES})
target_include_directories(zlib SYSTEM PUBLIC ${MATRIX_PLANE_ZLIB_SOURCE})
target_compile_definitions(zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
target_compile_options(zlib PRIVATE -w)

add_compile_options(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)

file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp platform/devices/*.cpp)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX ".*/(devices/(window|terminal.*|canvas)|window_loader)\\.cpp$")
add_library(platform STATIC ${PLATFORM_SOURCES})
target_include_directories(platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform PUBLIC zlib)
# No giflib for WebAssembly: the replay tool says it cannot write GIF.
target_sources(platform PRIVATE platform/gif/no_gif.cpp)

include(cmake/layers.cmake)

# Node programs on the real file system, ending with their exit status.
set(NODE_TOOL_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node)

add_executable(make-driver tools/make_driver.cpp)
target_link_libraries(make-driver PRIVATE platform)
target_link_options(make-driver PRIVATE ${NODE_TOOL_OPTIONS})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/EGAVGA.BGI
  COMMAND ${NODE_PROGRAM} --no-experimental-fetch $<TARGET_FILE:make-driver>
          ${CMAKE_BINARY_DIR}/EGAVGA.BGI
  DEPENDS make-driver
  COMMENT "Writing the VGA driver file")
add_custom_target(driver-file ALL DEPENDS ${CMAKE_BINARY_DIR}/EGAVGA.BGI)

add_executable(matrix-plane-replay tools/replay.cpp)
target_link_libraries(matrix-plane-replay PRIVATE app)
target_link_options(matrix-plane-replay PRIVATE ${NODE_TOOL_OPTIONS})
add_dependencies(matrix-plane-replay driver-file)

# The web page: one HTML file holding the program, the canvas device's script and the driver
# file (in the page's own little file table, where the graphics start-up looks for it).
set(CANVAS_JS ${CMAKE_SOURCE_DIR}/platform/devices/canvas.js)
set(PAGE_FILES_JS ${CMAKE_SOURCE_DIR}/web/files.js)
set(PAGE_SHELL ${CMAKE_SOURCE_DIR}/web/shell.html)
set(PAGE_ASYNCIFY ${CMAKE_SOURCE_DIR}/web/asyncify-only.json)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/driver_file.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_BINARY_DIR}/EGAVGA.BGI
          -DOUTPUT=${CMAKE_BINARY_DIR}/driver_file.cpp -DNAME=DriverFile
          -P ${CMAKE_SOURCE_DIR}/web/embed_file.cmake
  DEPENDS ${CMAKE_BINARY_DIR}/EGAVGA.BGI ${CMAKE_SOURCE_DIR}/web/embed_file.cmake)
add_executable(matrix-plane web/main.cpp platform/devices/canvas.cpp
                            ${CMAKE_BINARY_DIR}/driver_file.cpp)
set_target_properties(matrix-plane PROPERTIES SUFFIX .html)
target_link_libraries(matrix-plane PRIVATE app)
target_compile_options(matrix-plane PRIVATE -Oz)
# Asyncify instruments only the functions on the way from main to a wait; FILESYSTEM=0 leaves
# Emscripten's file system out (web/files.js answers for the driver file).
target_link_options(
  matrix-plane PRIVATE -Oz -sASYNCIFY -sASYNCIFY_IMPORTS=[CanvasWait,CanvasWaitRunAgain]
  -sASYNCIFY_ONLY=@${PAGE_ASYNCIFY} -sSINGLE_FILE -sMINIFY_HTML=0 -sENVIRONMENT=web
  -sMALLOC=emmalloc -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0 -sSUPPORT_LONGJMP=0 -sINCOMING_MODULE_JS_API=[]
  -sEXPORTED_FUNCTIONS=[_main,_CanvasSavePicture] "SHELL:--js-library ${CANVAS_JS}"
  "SHELL:--js-library ${PAGE_FILES_JS}" "SHELL:--shell-file ${PAGE_SHELL}")
set_property(TARGET matrix-plane APPEND PROPERTY LINK_DEPENDS ${CANVAS_JS} ${PAGE_FILES_JS}
                                                 ${PAGE_SHELL} ${PAGE_ASYNCIFY})
