# The installed program, and the run command on a machine without GoogleTest.
if(EXISTS /usr/bin/python3)
  add_test(NAME e2e-installed-program
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installed_e2e.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e-installed-program PROPERTIES TIMEOUT 120 LABELS e2e)
endif()

add_test(NAME e2e-run-without-gtest
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_without_gtest.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e-run-without-gtest PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77 LABELS e2e)

add_test(NAME e2e-package-maintainer
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_maintainer.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e-package-maintainer PROPERTIES TIMEOUT 120 LABELS e2e)
