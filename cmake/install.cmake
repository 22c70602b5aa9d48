# The install rules, included from CMakeLists.txt, and the packages' settings after them: what
# `cmake --install` and the packages hold. The component `program`: the program, its README,
# licence and manual page, and the example input; `dev`: the library, its headers, CMake package,
# pkg-config file, note and examples. Taken into another project, the library's files alone.
# On Debian and its kin, the library goes in the multiarch folder (lib/x86_64-linux-gnu) whatever
# the prefix, not only under /usr as GNUInstallDirs has it: the .deb is made from these rules,
# and Debian wants its pkg-config file there, where cross builds look for it.
if(PROJECT_IS_TOP_LEVEL AND CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CACHE{CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries")
endif()
include(GNUInstallDirs)
if(PROJECT_IS_TOP_LEVEL)
  # On Windows one folder, as a user unpacks it: the program, README.md and LICENSE.txt at the
  # top, and no manual page, which Windows has no reader for.
  set(maxelem_bindir ${CMAKE_INSTALL_BINDIR})
  set(maxelem_docdir ${CMAKE_INSTALL_DOCDIR})
  if(WIN32)
    set(maxelem_bindir .)
    set(maxelem_docdir .)
  endif()
  set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
  if(MAXELEM_PROGRAM)
    install(TARGETS maxelem RUNTIME DESTINATION ${maxelem_bindir})
  endif()
  install(FILES README.md DESTINATION ${maxelem_docdir})
  if(WIN32)
    install(FILES LICENSE DESTINATION ${maxelem_docdir} RENAME LICENSE.txt)
  else()
    # The licence as Debian's machine-readable copyright file, where Debian looks for it.
    install(FILES debian/copyright DESTINATION ${maxelem_docdir})
    install(FILES doc/maxelem.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  install(FILES examples/in.txt DESTINATION ${maxelem_docdir}/examples)
  # The notes that README.md links to, in the same place beside it, so that its links work where
  # it is installed too; the library's note is the library's.
  file(GLOB maxelem_notes ${PROJECT_SOURCE_DIR}/doc/*.md)
  list(REMOVE_ITEM maxelem_notes ${PROJECT_SOURCE_DIR}/doc/library.md)
  install(FILES ${maxelem_notes} doc/bench.svg DESTINATION ${maxelem_docdir}/doc)
endif()

# The library, under the GNU layout whatever the platform: lib/libmaxelem.a, include/maxelem/,
# lib/cmake/maxelem/ for find_package and lib/pkgconfig/maxelem.pc.
set(maxelem_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/maxelem)
install(TARGETS maxelem_library EXPORT maxelem-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/maxelem/enor.h include/maxelem/values.h include/maxelem/maxelem.h
  ${PROJECT_BINARY_DIR}/include/maxelem/version.h ${PROJECT_BINARY_DIR}/include/maxelem/export.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/maxelem COMPONENT dev)
install(EXPORT maxelem-targets NAMESPACE maxelem:: DESTINATION ${maxelem_cmakedir}
  COMPONENT dev)
include(CMakePackageConfigHelpers)
# A library of one major version serves callers written for any of its minor versions.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/maxelem-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES cmake/maxelem-config.cmake ${PROJECT_BINARY_DIR}/maxelem-config-version.cmake
  DESTINATION ${maxelem_cmakedir} COMPONENT dev)
# The pkg-config file finds its prefix from where it lies: the same file serves an installed
# package, a prefix of the user's and an unpacked tarball.
file(RELATIVE_PATH MAXELEM_PC_UP /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" MAXELEM_PC_UP "${MAXELEM_PC_UP}")
configure_file(cmake/maxelem.pc.in maxelem.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/maxelem.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT dev)
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
# Its note beside the others, and its examples beside the program's.
install(FILES doc/library.md DESTINATION ${maxelem_docdir}/doc COMPONENT dev)
install(FILES examples/stats/CMakeLists.txt examples/stats/stats.cpp
  DESTINATION ${maxelem_docdir}/examples/stats COMPONENT dev)
install(FILES examples/walk/CMakeLists.txt examples/walk/walk.cpp examples/walk/sum.cpp
  DESTINATION ${maxelem_docdir}/examples/walk COMPONENT dev)
include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)
