# find_package(maxelem): the imported target maxelem::enor, the static library Enor and its
# headers (#include <maxelem/enor.h>), C++20.
include("${CMAKE_CURRENT_LIST_DIR}/maxelem-targets.cmake")
