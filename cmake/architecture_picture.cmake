# cmake -DSOURCE=DIR -DWORK=DIR -DOUT=DIR -DDOT=dot -DEMCMAKE=emcmake [-DCOMPARE=ON] -P this
# Configures the native build (and the WebAssembly build when emcmake and Debian's zlib and giflib
# sources are there) in WORK with --graphviz, and writes OUT/native.dot and OUT/web.dot (and their
# SVGs with dot). With COMPARE, compares the .dot files with SOURCE/docs/architecture/ instead and
# fails on a difference.
set(options
    "set(GRAPHVIZ_GRAPH_HEADER \"node [ fontsize = \\\"11\\\" ];\\n  rankdir = \\\"BT\\\";\")
set(GRAPHVIZ_EXTERNAL_LIBS OFF)
set(GRAPHVIZ_GENERATE_PER_TARGET OFF)
set(GRAPHVIZ_GENERATE_DEPENDERS OFF)
set(GRAPHVIZ_CUSTOM_TARGETS OFF)
set(GRAPHVIZ_IGNORE_TARGETS \".*_verify_interface_header_sets\")
")
file(MAKE_DIRECTORY ${OUT})
set(builds native)
if(EMCMAKE AND EXISTS ${SOURCE}/build-deps/zlib/deflate.c
   AND EXISTS ${SOURCE}/build-deps/giflib/egif_lib.c)
  list(APPEND builds web)
elseif(COMPARE)
  # A skip, not a failure (the test's SKIP_REGULAR_EXPRESSION): CMake 3.25 has no exit status of
  # a script's choosing.
  message(FATAL_ERROR "skipped: the WebAssembly build cannot be configured here (emcmake or its "
                      "sources missing)")
endif()
foreach(build ${builds})
  set(dir ${WORK}/${build})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/CMakeGraphVizOptions.cmake "${options}")
  set(command ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} --graphviz=${dir}/targets.dot)
  if(build STREQUAL "web")
    set(command ${EMCMAKE} ${command})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring the ${build} build failed:\n${errors}")
  endif()
  # The graph's title is the project's; the file names the build.
  file(READ ${dir}/targets.dot graph)
  string(REPLACE "digraph \"matrix-plane\"" "digraph \"matrix-plane, ${build} build\"" graph
                 "${graph}")
  # The window module names its own target in the generator expression that gives it the headers
  # of what it takes from the program; that is no dependency.
  string(REGEX MATCHALL "[ ]*\"node[0-9]+\" -> \"node[0-9]+\"[^\n]*\n" edges "${graph}")
  foreach(edge ${edges})
    string(REGEX MATCH "\"(node[0-9]+)\" -> \"(node[0-9]+)\"" pair "${edge}")
    if(CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
      string(REPLACE "${edge}" "" graph "${graph}")
    endif()
  endforeach()
  file(WRITE ${OUT}/${build}.dot "${graph}")
  if(COMPARE)
    file(READ ${SOURCE}/docs/architecture/${build}.dot committed)
    if(NOT committed STREQUAL graph)
      message(FATAL_ERROR "docs/architecture/${build}.dot is not the build's graph any more: "
                          "cmake --build build --target architecture-picture")
    endif()
  elseif(DOT)
    execute_process(COMMAND ${DOT} -Tsvg ${OUT}/${build}.dot -o ${OUT}/${build}.svg
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dot could not draw ${OUT}/${build}.dot")
    endif()
  endif()
endforeach()
