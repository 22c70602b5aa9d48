# CPack settings, included after the install rules (cmake/install.cmake): the packages hold
# exactly what `cmake --install` installs, never the tests, and the .debs add what Debian wants on
# top (doc/packaging.md lists each package's files).
set(MAXELEM_PACKAGE_CONTACT
    "maxelem maintainers <maintainers@users.noreply.c-seed-6c0ecad8.example>"
    CACHE STRING "Maintainer of the packages, as 'Name <address>'")

set(CPACK_PACKAGE_NAME maxelem)
set(CPACK_PACKAGE_CONTACT "${MAXELEM_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report the largest integer in a text file")
# Lines of at most 72 characters: the Debian package tools show them as they are.
set(CPACK_PACKAGE_DESCRIPTION
    "maxelem reads the file in.txt of its working directory, a text of
decimal integers separated by whitespace, and writes the largest of them.
A word that is not an integer, or an integer outside the 32-bit signed
range, is reported with its line number instead.
The file is read in blocks, so memory stays the same whatever its size.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The program's component alone, flat in one zip of the usual name: Windows has no package for
  # building programs.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  math(EXPR maxelem_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_SYSTEM_NAME win${maxelem_bits})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
  # The .deb takes its architecture and its Depends from this machine's dpkg: native builds only.
  set(CPACK_GENERATOR DEB TGZ)
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_GENERATOR TGZ)
  endif()

  # One .deb for each component, named after its package: maxelem_VERSION_ARCH.deb and
  # libmaxelem-dev_VERSION_ARCH.deb.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL program dev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME maxelem)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}
${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libmaxelem-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_DESCRIPTION "enumerator of the integers in a text file, for C++
The static library and the C++20 headers of maxelem::Enor, the enumerator
that the program maxelem runs on: a program includes <maxelem/enor.h> and
walks a file's whitespace-separated 32-bit integers with First, Next,
Current and End, and gets the reason of a failure from Error, Code and
Line. UTF-8 and UTF-16 files with a byte-order mark are read, in blocks,
so memory stays the same whatever the file's size. Position-independent,
it links into programs and shared objects. C and other languages have
the same operations in the C99 header <maxelem/maxelem.h>. With a CMake
package (maxelem::maxelem) and a pkg-config file (maxelem).")
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Depends: from the libraries the program links (dpkg-shlibdeps, Debian package dpkg-dev).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Without dpkg-shlibdeps CPack would only say so and make a .deb with no Depends at all. This
  # script runs in cpack before each generator.
  set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
  file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" [[
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(MAXELEM_SHLIBDEPS dpkg-shlibdeps)
  if(NOT MAXELEM_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found, so the .deb would have no Depends: "
                        "install the Debian package dpkg-dev")
  endif()
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_MAXELEM_BINARY_DIR}/CPackDebianFiles.cmake")
  # Each package's Description starts with its own synopsis, which cpack would otherwise take
  # for both from the summary.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
]])
  # Run in cpack for the .deb only, on the installed files before they are packed: -n leaves
  # out the file's name and time, so the same files give the same package.
  set(CPACK_MAXELEM_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(CPACK_MAXELEM_BINARY_DIR "${PROJECT_BINARY_DIR}")
  file(WRITE "${PROJECT_BINARY_DIR}/CPackDebianFiles.cmake" [[
# Each component is installed in a folder of its own, named after it.
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/program${CPACK_PACKAGING_INSTALL_PREFIX}")
set(dev "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/dev${CPACK_PACKAGING_INSTALL_PREFIX}")
set(man "${program}/share/man/man1/maxelem.1")
if(NOT EXISTS "${man}" OR NOT IS_DIRECTORY "${dev}/include/maxelem")
  message(FATAL_ERROR "the .debs' files are not in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
execute_process(COMMAND gzip -9nf "${man}" COMMAND_ERROR_IS_FATAL ANY)
foreach(doc "${program}/share/doc/maxelem" "${dev}/share/doc/libmaxelem-dev")
  file(MAKE_DIRECTORY "${doc}")
  execute_process(COMMAND gzip -9n -c "${CPACK_MAXELEM_SOURCE_DIR}/debian/changelog"
                  OUTPUT_FILE "${doc}/changelog.gz" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The program's package has it from the install rules.
file(COPY "${CPACK_MAXELEM_SOURCE_DIR}/debian/copyright" DESTINATION "${dev}/share/doc/libmaxelem-dev")
]])
endif()

include(CPack)
