# doc/library.md shows the stats example's code as it is
sed -n '/^```cpp$/,/^```$/p' doc/library.md | sed '1d;$d' | cmp - examples/stats/stats.cpp ||
  fail "doc/library.md's code differs from examples/stats/stats.cpp"
