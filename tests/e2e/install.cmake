# The installed program, and the run command on a machine without GoogleTest.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME e2e-installed-program
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installed_e2e.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e-installed-program PROPERTIES TIMEOUT 120 LABELS e2e)
endif()
