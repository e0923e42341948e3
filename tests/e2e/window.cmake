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

# The cases, each with tests/gif's reader for the animation case.
matrix_plane_e2e_cases(WINDOW_E2E_CASES bash ${CMAKE_CURRENT_LIST_DIR}/window_e2e.sh)
foreach(case ${WINDOW_E2E_CASES})
  add_test(NAME window-e2e-${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_e2e.sh ${case} ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:window-e2e-helper> $<TARGET_FILE:gif-frames>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(window-e2e-${case} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
    LABELS e2e)
endforeach()
