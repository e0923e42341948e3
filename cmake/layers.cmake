# The program's own layers above the platform library, the same in every build (native, cross,
# WebAssembly): one static library per folder, globbed so that adding a file needs no edit here.
file(GLOB STOPWATCH_SOURCES CONFIGURE_DEPENDS stopwatch/*.cpp)
add_library(stopwatch STATIC ${STOPWATCH_SOURCES})
target_link_libraries(stopwatch PUBLIC platform)

file(GLOB VISUAL_SOURCES CONFIGURE_DEPENDS visual/*.cpp)
add_library(visual STATIC ${VISUAL_SOURCES})
target_link_libraries(visual PUBLIC stopwatch platform)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
add_library(app STATIC ${APP_SOURCES})
target_link_libraries(app PUBLIC visual stopwatch platform)
