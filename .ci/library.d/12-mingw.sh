# The mingw-w64 builds under wine: the archive, and the DLL as doc/library.md builds it, both widths
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  ! command -v i686-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
  echo "library: no mingw-w64 (i686 and x86_64) or wine here; the Windows builds are not checked"
  return
fi
# wine_run BUILD: sets run to the command that runs a program in that build's wine prefix, with
# its processor's loader.
wine_run() {
  local loader=$wine64
  case $1 in *i686*) loader=wine ;; esac
  wine_in "$work/$1/wineprefix"
  run=("${wine[@]}" run "$loader")
}
cmake_build "$src" "$work/mingw-static" -DBUILD_TESTING=OFF -DMAXELEM_PROGRAM=OFF \
  --toolchain "$src/cmake/toolchain-x86_64-w64-mingw32.cmake" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --install "$work/mingw-static" --prefix "$work/mingw-static-prefix" --component dev >/dev/null
wine_run mingw-static
x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Werror -static \
  -o "$work/ways.exe" "$work/ways.cpp" -I"$work/mingw-static-prefix/include" \
  -L"$work/mingw-static-prefix/lib" -lmaxelem
run_ways "mingw, the archive, under wine" inject "${run[@]}" "$work/ways.exe"
x86_64-w64-mingw32-gcc-posix -std=c99 -O2 -Wall -Wextra -Wpedantic -Werror -c \
  -o "$work/walk-mingw.o" "$work/walk.c" -I"$work/mingw-static-prefix/include"
x86_64-w64-mingw32-g++-posix -static -o "$work/walk.exe" "$work/walk-mingw.o" \
  -L"$work/mingw-static-prefix/lib" -lmaxelem
run_c "mingw, C99, the archive, under wine" "${run[@]}" "$work/walk.exe"
# The DLL exactly as doc/library.md builds it, the program on, for each processor: its import
# library must name the DLL, not the program, and a caller linked with it must run.
for arch in i686 x86_64; do
  build=mingw-$arch-dll
  cmake_build "$src" "$work/$build" -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=ON \
    --toolchain "$src/cmake/toolchain-$arch-w64-mingw32.cmake"
  cmake --install "$work/$build" --prefix "$work/$build-prefix" --component dev >/dev/null
  [ -f "$work/$build/maxelem.exe" ] || fail "mingw $arch: the DLL's build did not build the program"
  dll=$work/$build-prefix/bin/libmaxelem.dll
  implib=$work/$build-prefix/lib/libmaxelem.dll.a
  [ -f "$dll" ] && [ -f "$implib" ] ||
    fail "the mingw $arch shared build: no bin/libmaxelem.dll and lib/libmaxelem.dll.a"
  [ "$("$arch-w64-mingw32-dlltool" -I "$implib")" = libmaxelem.dll ] ||
    fail "mingw $arch: lib/libmaxelem.dll.a names $("$arch-w64-mingw32-dlltool" -I "$implib")"
  # The DLL exports its interface alone.
  "$arch-w64-mingw32-objdump" -p "$dll" >"$work/dll.txt"
  sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' "$work/dll.txt" |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' |
    grep -Ev "^(_ZN7maxelem2v2(4Enor(4Open|8OpenPath|7Advance|7Rethrow|6Delete|7ErrorOf|6CodeOf|6LineOf|5kNone)|8categoryEv)|$c_functions\$)" &&
    fail "mingw $arch: libmaxelem.dll exports more than its interface, above"
  # Beside its DLL, where Windows looks first, with the compiler's runtime DLLs, which the DLL
  # and the program share (one standard library, its error categories too); the DLL's
  # allocations are its own, not the program's, so none is made to fail.
  dir=$work/$build-run
  mkdir "$dir"
  cp "$dll" "$dir/"
  unwind=libgcc_s_seh-1.dll
  [ "$arch" = i686 ] && unwind=libgcc_s_dw2-1.dll
  for runtime in libstdc++-6.dll $unwind libwinpthread-1.dll; do
    cp "$("$arch-w64-mingw32-g++-posix" -print-file-name=$runtime)" "$dir/"
  done
  "$arch-w64-mingw32-g++-posix" -std=c++20 -O2 -Wall -Wextra -Werror -o "$dir/ways.exe" \
    "$work/ways.cpp" -I"$work/$build-prefix/include" "$implib"
  "$arch-w64-mingw32-gcc-posix" -std=c99 -O2 -Wall -Wextra -Wpedantic -Werror -o "$dir/walk.exe" \
    "$work/walk.c" -I"$work/$build-prefix/include" "$implib"
  for exe in ways walk; do
    "$arch-w64-mingw32-objdump" -p "$dir/$exe.exe" >"$work/exe.txt"
    grep -q 'DLL Name: libmaxelem.dll' "$work/exe.txt" ||
      fail "mingw $arch: $exe.exe does not load libmaxelem.dll"
  done
  wine_run "$build"
  run_ways "mingw $arch, the DLL, under wine" "" "${run[@]}" "$dir/ways.exe"
  run_c "mingw $arch, C99, the DLL, under wine" "${run[@]}" "$dir/walk.exe"
done
