# The picture of the targets and what each links, made from the build itself so that it cannot
# drift from it: `cmake --build build --target architecture-picture` writes docs/architecture/
# (native.dot and web.dot with their SVGs) from throw-away configurations of the native and the
# WebAssembly build; the test architecture-picture-current fails when the committed pictures no
# longer match the build.
find_program(DOT_PROGRAM dot)
find_program(EMCMAKE_PROGRAM emcmake)
set(ARCHITECTURE_PICTURE_ARGUMENTS
    -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/architecture -DDOT=${DOT_PROGRAM}
    -DEMCMAKE=${EMCMAKE_PROGRAM} -P ${CMAKE_SOURCE_DIR}/cmake/architecture_picture.cmake)
add_custom_target(
  architecture-picture
  COMMAND ${CMAKE_COMMAND} -DOUT=${CMAKE_SOURCE_DIR}/docs/architecture
          ${ARCHITECTURE_PICTURE_ARGUMENTS}
  COMMENT "Drawing the targets into docs/architecture/"
  VERBATIM)
if(BUILD_TESTING)
  add_test(NAME architecture-picture-current
           COMMAND ${CMAKE_COMMAND} -DOUT=${CMAKE_BINARY_DIR}/architecture/now -DCOMPARE=ON
                   ${ARCHITECTURE_PICTURE_ARGUMENTS})
  set_tests_properties(architecture-picture-current
                       PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: the WebAssembly build" TIMEOUT 300)
endif()
