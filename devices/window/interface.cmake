# Writes OUTPUT, the header that names the interface between the program and its window module: a
# hash of VERSION and of every header in HEADERS (what the module is compiled against from the
# program's libraries, whose code it takes from the program). A module built from other headers
# would be called through tables and structures that no longer match. Rewritten only when the
# hash changes, so that nothing is rebuilt for nothing.
#   cmake -DOUTPUT=FILE -DVERSION=V -DHEADERS=a.h;b.h -P interface.cmake
set(text "${VERSION}\n")
list(SORT HEADERS)
foreach(header ${HEADERS})
  file(SHA256 ${header} digest)
  get_filename_component(name ${header} NAME)
  string(APPEND text "${name} ${digest}\n")
endforeach()
string(SHA256 hash "${text}")
string(SUBSTRING ${hash} 0 32 hash)
string(CONCAT content "// Written by the build (devices/window/interface.cmake).\n#pragma once\n\n"
            "// The interface between the program and its window module, as the module's note holds it.\n"
            "constexpr char WindowModuleInterface[] = \"${hash}\";\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
