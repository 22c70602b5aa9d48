# find_package(maxelem): the imported target maxelem::maxelem, the static library with the
# enumerator maxelem::Enor (#include <maxelem/enor.h>), C++20; maxelem::enor is the same library
# under its name before 2.0.
include("${CMAKE_CURRENT_LIST_DIR}/maxelem-targets.cmake")
if(NOT TARGET maxelem::enor)
  add_library(maxelem::enor ALIAS maxelem::maxelem)
endif()
