# The installed library is the default build: no test or fuzz option, position-independent, hidden
# None of the fuzz and test builds' options (block and group sizes, the emulated kernel), which
# its header would then have to be given too; position-independent, so that it links into shared
# objects, and its names hidden in them.
commands=$(ninja -C build/release -t commands maxelem_library)
grep -q 'src/enor\.cpp' <<<"$commands" || fail "no commands for the library in build/release"
grep -E -- '-DMAXELEM_(BLOCK|GROUP|SIMDE|EMULATED)' <<<"$commands" &&
  fail "the library is built with a fuzz or test option, above"
grep 'src/enor\.cpp' <<<"$commands" | grep -- -fPIC | grep -q -- -fvisibility=hidden ||
  fail "the library is not built with -fPIC and -fvisibility=hidden"
