# The terminal device end to end: the real program in a tmux pane with no display, driven by keys
# as a person would type them, the pane read back as text.
find_program(TMUX_PROGRAM tmux)
if(TMUX_PROGRAM)
  set(TERMINAL_E2E_CASES
      editing four-numbers display dumb exit-zero exit-error exit-break-text exit-break-graphics
      interrupt-signal fatal-signals resize interrupt-storm suspend-prompt suspend-display
      stop-signals reasons no-terminal legible alt-keys line-end matrix-option)
  foreach(case ${TERMINAL_E2E_CASES})
    add_test(NAME e2e-terminal-${case}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/terminal_e2e.sh $<TARGET_FILE:matrix-plane>
                     ${case})
    set_tests_properties(e2e-terminal-${case} PROPERTIES TIMEOUT 90 LABELS e2e)
  endforeach()
  # Every signal whose default action ends the process, sent during a trace.
  set(TERMINAL_E2E_SIGNALS
      USR1 USR2 ALRM PIPE VTALRM PROF IO PWR STKFLT XCPU XFSZ SYS TRAP BUS FPE ILL RTMIN RTMIN+1
      RTMAX)
  foreach(signal ${TERMINAL_E2E_SIGNALS})
    add_test(NAME e2e-terminal-signal-${signal}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/terminal_e2e.sh $<TARGET_FILE:matrix-plane>
                     signal ${signal})
    set_tests_properties(e2e-terminal-signal-${signal} PROPERTIES TIMEOUT 90 LABELS e2e)
  endforeach()
else()
  message(STATUS "tmux not found: the terminal end-to-end tests are left out")
endif()
