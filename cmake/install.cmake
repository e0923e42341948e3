# What `cmake --install` puts where (GNUInstallDirs), and the packages CPack makes of it:
#   bin/matrix-plane, bin/matrix-plane-replay        the program and the replay tool
#   lib/matrix-plane/matrix-plane-window.so          the window device, loaded when a window opens
#   share/matrix-plane/EGAVGA.BGI                    the graphics driver file
#   share/man/man1/*.1.gz                            man pages, from docs/man/*.md (pandoc)
#   share/applications, share/icons/hicolor          the desktop entry and its icons
#   share/doc/matrix-plane                           the README and the licence

# Who the packages name as their maintainer (the .deb's Maintainer, the copyright file's contact and
# the changelog's signature); whoever builds packages for others sets their own.
set(MATRIX_PLANE_MAINTAINER_NAME "matrix-plane developers"
    CACHE STRING "The packages' maintainer: a name")
set(MATRIX_PLANE_MAINTAINER_EMAIL "matrix-plane@example.org"
    CACHE STRING "The packages' maintainer: a mail address")
set(MATRIX_PLANE_CONTACT "${MATRIX_PLANE_MAINTAINER_NAME} <${MATRIX_PLANE_MAINTAINER_EMAIL}>")

# Before anything is copied: every file the rules below install must be built, or the install
# stops here, having copied nothing (the check is written at the end of this file).
install(CODE "include(\"${CMAKE_BINARY_DIR}/install_check.cmake\")")

install(TARGETS matrix-plane matrix-plane-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(INSTALLED_BUILT_FILES $<TARGET_FILE:matrix-plane> $<TARGET_FILE:matrix-plane-replay>
                          ${CMAKE_BINARY_DIR}/EGAVGA.BGI)
if(MATRIX_PLANE_WINDOW)
  install(TARGETS matrix-plane-window LIBRARY DESTINATION ${MATRIX_PLANE_MODULE_DIR})
  list(APPEND INSTALLED_BUILT_FILES $<TARGET_FILE:matrix-plane-window>)
  # The program loads its module only from a folder nobody else can write to, whatever the umask
  # of the install (or of an earlier one that made the folder).
  install(CODE "file(CHMOD \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${MATRIX_PLANE_MODULE_DIR}\"
                 PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                             WORLD_READ WORLD_EXECUTE)")
endif()
install(FILES ${CMAKE_BINARY_DIR}/EGAVGA.BGI DESTINATION ${MATRIX_PLANE_DATA_DIR})

# Man pages. Debian's pandoc writes them from their Markdown sources; without it none are made.
find_program(PANDOC_PROGRAM pandoc)
if(PANDOC_PROGRAM)
  foreach(page matrix-plane.1 matrix-plane-replay.1)
    set(source ${CMAKE_SOURCE_DIR}/docs/man/${page}.md)
    set(output ${CMAKE_BINARY_DIR}/man/${page}.gz)
    # gzip -n: no name or time stamp inside, so that a package's bytes do not depend on the day.
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${PANDOC_PROGRAM} -s -t man -M "footer=matrix-plane ${PROJECT_VERSION}" -M date=
              ${source} -o ${CMAKE_BINARY_DIR}/man/${page}
      COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/man/${page}
      DEPENDS ${source}
      COMMENT "Writing the man page ${page}"
      VERBATIM)
    list(APPEND MAN_PAGES ${output})
  endforeach()
  add_custom_target(man-pages ALL DEPENDS ${MAN_PAGES})
  install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND INSTALLED_BUILT_FILES ${MAN_PAGES})
  set(INSTALLED_BUILT_TARGETS man-pages)
else()
  message(STATUS "pandoc not found: no man pages are built or installed")
endif()

# The desktop entry, and its icon drawn by the replay tool from one of the program's own displays.
set(ICON_SIZES 48 128 256)
foreach(size ${ICON_SIZES})
  list(APPEND ICON_ARGUMENTS --icon ${size})
  list(APPEND ICON_FILES ${CMAKE_BINARY_DIR}/icons/icon-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND matrix-plane-replay --driver-dir ${CMAKE_BINARY_DIR} --keys
          ${CMAKE_SOURCE_DIR}/data/icon.keys --out ${CMAKE_BINARY_DIR}/icons --force
          ${ICON_ARGUMENTS}
  DEPENDS matrix-plane-replay driver-file ${CMAKE_SOURCE_DIR}/data/icon.keys
  COMMENT "Drawing the icons"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${ICON_FILES})
list(APPEND INSTALLED_BUILT_FILES ${ICON_FILES})
list(APPEND INSTALLED_BUILT_TARGETS matrix-plane-replay icons)
foreach(size ${ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME matrix-plane.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/matrix-plane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Debian keeps the licence as `copyright` (and wants a changelog); elsewhere it is LICENSE.
option(MATRIX_PLANE_DEBIAN_LAYOUT "Install the documents as a Debian package has them" OFF)
if(MATRIX_PLANE_DEBIAN_LAYOUT)
  configure_file(${CMAKE_SOURCE_DIR}/data/copyright.in ${CMAKE_BINARY_DIR}/doc/copyright @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/data/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
    COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/doc/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
    VERBATIM)
  add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  list(APPEND INSTALLED_BUILT_FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  list(APPEND INSTALLED_BUILT_TARGETS changelog)
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/doc/copyright
                ${CMAKE_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# scripts/run builds `program`; with these, `cmake --install` right after it has every file.
add_dependencies(program ${INSTALLED_BUILT_TARGETS})
# The check the first install rule includes: the built files it finds missing, and nothing copied.
list(JOIN INSTALLED_BUILT_FILES "\"\n  \"" INSTALLED_BUILT_LIST)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install_check.cmake CONTENT "set(missing)
foreach(file
  \"${INSTALLED_BUILT_LIST}\")
  if(NOT EXISTS \"\${file}\")
    list(APPEND missing \"  \${file}\")
  endif()
endforeach()
if(missing)
  list(JOIN missing \"\\n\" missing)
  message(FATAL_ERROR \"Nothing was installed: these files are not built yet:\\n\${missing}\\n\"
                      \"Build first (cmake --build ${CMAKE_BINARY_DIR}, or scripts/run).\")
endif()
")

# Packages: scripts/package makes both. The .deb's dependencies are computed by dpkg-shlibdeps
# when CPack runs (cmake/cpack_options.cmake.in): what the program and the replay tool need are
# Depends, what only the window module needs (SDL) is Recommends.
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME matrix-plane)
set(CPACK_PACKAGE_VENDOR "The matrix-plane developers")
set(CPACK_PACKAGE_CONTACT ${MATRIX_PLANE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows what a real 2x2 matrix does to the plane")
set(CPACK_PACKAGE_DESCRIPTION
    "A small teaching program: type the four entries of a 2x2 matrix at a
prompt, and it draws the axes, the entries and the two column vectors,
then traces the unit circle and its image under the matrix point by
point. It runs in a window, or in a terminal (over SSH too), where it
draws in Unicode braille; the window needs SDL 2.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)  # done in cpack_options, to split Depends and Recommends
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/" "/\\\\.git/")
if(MATRIX_PLANE_WINDOW)
  set(WINDOW_MODULE_BUILT 1)
else()
  set(WINDOW_MODULE_BUILT 0)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_options.cmake.in
               ${CMAKE_BINARY_DIR}/cpack_options.cmake.in @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/cpack_options.cmake
     INPUT ${CMAKE_BINARY_DIR}/cpack_options.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_options.cmake)
include(CPack)
