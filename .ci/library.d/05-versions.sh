# The package's version rule: the same major version, at least the one asked for
major=${version%%.*}
mkdir "$work/versions"
cat >"$work/versions/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(versions LANGUAGES CXX)  # CXX: the multiarch folder is searched for its architecture
foreach(asked IN LISTS ASKED)
  find_package(maxelem ${asked} CONFIG QUIET)
  message(STATUS "asked ${asked}: ${maxelem_FOUND}")
  unset(maxelem_FOUND)
endforeach()
EOF
# asked version and whether it is found
checks=("$major.0 1" "$version 1" "$major.99 0" "$((major + 1)).0 0" "$((major - 1)).99 0")
asked=$(printf '%s;' "${checks[@]%% *}")
cmake -S "$work/versions" -B "$work/versions/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DASKED="${asked%;}" >"$work/versions/log"
for c in "${checks[@]}"; do
  found=$(sed -n "s/^-- asked ${c% *}: //p" "$work/versions/log")
  [ "$found" = "${c#* }" ] || fail "find_package(maxelem ${c% *}) found: '$found', not ${c#* }"
done
echo "versions: ${#checks[@]} asked as expected"
