# The device contract suite's window cases on a private Xvfb (the scripted, terminal and canvas
# cases run with the unit tests).
add_test(NAME device-contract-window
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/contract.sh $<TARGET_FILE:unit-tests>
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(device-contract-window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS e2e)
