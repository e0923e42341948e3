# End-to-end tests of the web page: build-web/matrix-plane.html (scripts/web) in headless Chromium
# driven by puppeteer-core from tests/web/node_modules (npm ci there), and the keyboard-only cases
# in every engine: WebKit (WebKitGTK's WebDriver and MiniBrowser on a private Xvfb) and Firefox ESR.
# The canvas is compared with this build's replay tool and the shared text rasteriser. Each case
# skips (status 77) when the page or its browser is missing.
add_executable(canvas-e2e-helper ${CMAKE_SOURCE_DIR}/tests/web/text_picture.cpp)
target_link_libraries(canvas-e2e-helper PRIVATE picture)

find_program(NODE_PROGRAM node)
if(NOT NODE_PROGRAM OR MATRIX_PLANE_SANITIZE)
  message(STATUS "the web page's browser tests are left out (no node, or a sanitizer build)")
  return()
endif()
set(PAGE_TEST ${CMAKE_SOURCE_DIR}/tests/web/page_test.mjs)
set(PAGE_TEST_OPTIONS --page ${CMAKE_SOURCE_DIR}/build-web/matrix-plane.html
    --replay $<TARGET_FILE:matrix-plane-replay> --helper $<TARGET_FILE:canvas-e2e-helper>)
matrix_plane_e2e_cases(CANVAS_E2E_CASES ${NODE_PROGRAM} ${PAGE_TEST})
foreach(case ${CANVAS_E2E_CASES})
  add_test(NAME e2e-canvas-${case} COMMAND ${NODE_PROGRAM} ${PAGE_TEST} ${case} ${PAGE_TEST_OPTIONS})
  set_tests_properties(e2e-canvas-${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS e2e)
endforeach()

# One table of cases (tests/web/engine_test.mjs, which lists them), run in each engine but
# Chromium, which runs page_test.mjs's. WebKit starts Xvfb, its driver and MiniBrowser for each
# case, each on a display and ports of its own.
set(ENGINE_TEST ${CMAKE_SOURCE_DIR}/tests/web/engine_test.mjs)
matrix_plane_e2e_cases(ENGINE_E2E_CASES ${NODE_PROGRAM} ${ENGINE_TEST})
foreach(engine webkit firefox)
  foreach(case ${ENGINE_E2E_CASES})
    add_test(NAME e2e-canvas-${engine}-${case}
      COMMAND ${NODE_PROGRAM} ${ENGINE_TEST} ${engine} ${case} ${PAGE_TEST_OPTIONS})
    set_tests_properties(e2e-canvas-${engine}-${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
      LABELS e2e)
  endforeach()
endforeach()

# The page's figures in docs/benchmarks.md (CPU shares, start times, sizes): a benchmark, not a
# test, run alone with `cmake --build build --target bench-page` after scripts/web.
add_custom_target(bench-page
  COMMAND ${NODE_PROGRAM} ${PAGE_TEST} figures ${PAGE_TEST_OPTIONS}
  DEPENDS matrix-plane-replay canvas-e2e-helper
  USES_TERMINAL VERBATIM)
