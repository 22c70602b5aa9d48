// Whether the library is built with exceptions: MAXELEM_EXCEPTIONS, 1 or 0.
#pragma once

// Without them (-fno-exceptions), what would throw ends the enumeration with its code instead:
// the library's own allocations fail as null, and nothing is caught. What fails inside the
// standard library ends the process, as the standard library does in such a build.
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
#define MAXELEM_EXCEPTIONS 1
#else
#define MAXELEM_EXCEPTIONS 0
#endif
