# The terminal device end to end: the real program in a tmux pane with no display, driven by keys
# as a person would type them, the pane read back as text.
find_program(TMUX_PROGRAM tmux)
if(TMUX_PROGRAM)
  matrix_plane_e2e_cases(TERMINAL_E2E_CASES bash ${CMAKE_CURRENT_LIST_DIR}/terminal_e2e.sh)
  foreach(case ${TERMINAL_E2E_CASES})
    add_test(NAME e2e-terminal-${case}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/terminal_e2e.sh $<TARGET_FILE:matrix-plane>
                     ${case})
    set_tests_properties(e2e-terminal-${case} PROPERTIES TIMEOUT 90 LABELS e2e)
  endforeach()
else()
  message(STATUS "tmux not found: the terminal end-to-end tests are left out")
endif()
