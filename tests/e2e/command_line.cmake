# The program's command line: options, statuses and messages, as a table.
add_test(NAME e2e-command-line
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/command_line.sh $<TARGET_FILE:matrix-plane>
                 ${PROJECT_VERSION})
set_tests_properties(e2e-command-line PROPERTIES TIMEOUT 120 LABELS e2e)
