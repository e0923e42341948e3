# End-to-end tests of the window device: the real matrix-plane in a window on Xvfb, typed at with
# xdotool, its pictures taken with xwd and compared with what the replay tool and the helper say it
# must show. Each test skips (status 77) when Xvfb or xdotool is not installed.
if(NOT MATRIX_PLANE_WINDOW)
  message(STATUS "no window device: the window end-to-end tests are left out")
  return()
endif()
pkg_check_modules(X11 IMPORTED_TARGET x11)
if(NOT X11_FOUND)
  message(STATUS "libx11 not found: the window end-to-end tests are left out")
  return()
endif()

add_executable(window-e2e-helper ${CMAKE_CURRENT_LIST_DIR}/window_helper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_close.cpp)
target_link_libraries(window-e2e-helper PRIVATE picture runtime PkgConfig::X11)

set(WINDOW_E2E_CASES prompt display stop error keys hurry-and-screenshot resize break-prompt
    break-display close lost-display-server-prompt lost-display-server-trace
    lost-display-window-prompt lost-display-window-trace latin-glyph small full-screen-keys
    terminal-option missing-module full-screen closed-stdout-error closed-stderr-driver
    closed-stderr-screenshot screenshot-fails message-box-terminal full-screen-bare module-files
    matrix-option)
foreach(case ${WINDOW_E2E_CASES})
  add_test(NAME window-e2e-${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_e2e.sh ${case} ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:window-e2e-helper>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(window-e2e-${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
    LABELS e2e)
endforeach()

# Shift+PrintScreen's animation, read back with giflib's decoder.
add_test(NAME window-e2e-gif-screenshot
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_e2e.sh gif-screenshot ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:window-e2e-helper> $<TARGET_FILE:gif-frames>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(window-e2e-gif-screenshot PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
    LABELS e2e)
