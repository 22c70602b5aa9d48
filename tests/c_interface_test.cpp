// The C interface: the same walk as the C++ interface's, codes as numbers, null handles and
// pointers refused, and allocations that fail turned into codes (its own operator new, so a
// binary of its own).
#include <gtest/gtest.h>
#include <maxelem/enor.h>
#include <maxelem/maxelem.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "failing_new.h"
#include "temp_dir.h"

using namespace std::string_literals;  // "...\0..."s, bytes with zeros

// The handle's form, which a sanitizer's runtime would otherwise take for its own.
OUT_OF_LINE void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
OUT_OF_LINE void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// How a walk ended, through either interface, the code as C gives it.
struct Walk {
  std::vector<int> values;
  int code = 0;
  std::uint64_t line = 0;
  std::string message;
  bool operator==(const Walk&) const = default;
};
void PrintTo(const Walk& w, std::ostream* os) {
  *os << w.values.size() << " values, code " << w.code << ", line " << w.line << ", '" << w.message
      << "'";
}

// An ended walk's line and message, and the handle closed.
Walk Closed(maxelem_enor* e, Walk w) {
  EXPECT_EQ(maxelem_line(e, &w.line), 0);
  const char* message = nullptr;
  EXPECT_EQ(maxelem_message(e, &message), 0);
  w.message = message;
  maxelem_close(e);
  return w;
}

// The walk of an open handle, closed after it; the codes that first and next return must be
// the handle's code after them.
Walk WalkOf(maxelem_enor* e) {
  Walk w;
  for (int code = maxelem_first(e); maxelem_end(e) == 0; code = maxelem_next(e)) {
    EXPECT_EQ(code, 0);
    int v = 0;
    EXPECT_EQ(maxelem_current(e, &v), 0);
    w.values.push_back(v);
  }
  w.code = maxelem_code(e);
  EXPECT_EQ(maxelem_next(e), w.code);  // ended: reads nothing, says the same
  return Closed(e, std::move(w));
}

// The walk of an open handle by maxelem_read, `room` values at a time, closed after it.
Walk ReadOf(maxelem_enor* e, std::size_t room) {
  Walk w;
  std::vector<int> batch(room + 1, -7);
  int code = 0;
  for (;;) {
    std::size_t got = room + 1;
    code = maxelem_read(e, batch.data(), room, &got);
    EXPECT_LE(got, room);
    EXPECT_EQ(batch[room], -7);  // nothing past room
    w.values.insert(w.values.end(), batch.begin(),
                    batch.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < room) break;
    if (room == 0) {
      ADD_FAILURE() << "room 0 reads nothing and does not end";
      break;
    }
  }
  EXPECT_EQ(maxelem_end(e), 1);
  w.code = maxelem_code(e);
  EXPECT_EQ(code, w.code);
  if (!w.values.empty()) {
    int current = 0;
    EXPECT_EQ(maxelem_current(e, &current), 0);
    EXPECT_EQ(current, w.values.back());  // the latest value read, as after maxelem_next
  }
  return Closed(e, std::move(w));
}

// The C++ interface's walk of the same file, its code as C gives it.
Walk CxxWalkOf(const std::string& file) {
  maxelem::Enor e(file);
  Walk w;
  for (e.First(); !e.End(); e.Next()) w.values.push_back(e.Current());
  const std::error_code c = e.Code();
  w.code = !c                                        ? 0
           : c == maxelem::errc::not_an_integer      ? 1
           : c == maxelem::errc::out_of_range        ? 2
           : c.category() == std::generic_category() ? -c.value()
                                                     : 99;
  w.line = e.Line();
  w.message = e.Error();
  return w;
}

// Each ending of a walk: the same values, code, line and message as the C++ interface gives, and
// the code the numbers say.
TEST(CInterface, WalksAsTheEnumerator) {
  const TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    int code;
    std::uint64_t line;
  };
  const Case cases[] = {
      {"clean", "5 -3\n12 7\n", 0, 0},
      {"empty", "", 0, 0},
      {"bad word", "1 2\n3x 4\n", MAXELEM_NOT_AN_INTEGER, 2},
      {"out of range", "7\n\n-2147483649 5\n", MAXELEM_OUT_OF_RANGE, 3},
      {"UTF-16",
       "\xff\xfe"
       "1\0\n\0-\0"
       "2\0"s,
       0, 0},
      {"long", std::string(100000, '1') + " 2", MAXELEM_OUT_OF_RANGE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.Write("in.txt", c.bytes).string();
    maxelem_enor* e = nullptr;
    ASSERT_EQ(maxelem_open(file.c_str(), &e), 0);
    ASSERT_NE(e, nullptr);
    const Walk got = WalkOf(e);
    EXPECT_EQ(got, CxxWalkOf(file));
    EXPECT_EQ(got.code, c.code);
    EXPECT_EQ(got.line, c.line);
    EXPECT_EQ(got.message.empty(), c.code == 0);
    // The same bytes from memory, named as the file is: the same walk.
    ASSERT_EQ(maxelem_open_memory(c.bytes.data(), c.bytes.size(), file.c_str(), &e), 0);
    EXPECT_EQ(WalkOf(e), got);
    // By maxelem_read, a value at a time, a few, and more than the file holds.
    for (const std::size_t room : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      SCOPED_TRACE("read " + std::to_string(room) + " at a time");
      ASSERT_EQ(maxelem_open(file.c_str(), &e), 0);
      EXPECT_EQ(ReadOf(e, room), got);
    }
  }
}

// A file that cannot be opened: the system's error from the open on, and a handle with its
// message; a folder, which opens on some systems, fails at the latest on its first read.
TEST(CInterface, FileThatCannotBeOpened) {
  const TempDir dir;
  const std::string missing = (dir.path() / "missing.txt").string();
  maxelem_enor* e = nullptr;
  EXPECT_EQ(maxelem_open(missing.c_str(), &e), -ENOENT);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(maxelem_code(e), -ENOENT);
  const Walk w = WalkOf(e);
  EXPECT_EQ(w, CxxWalkOf(missing));
  EXPECT_NE(w.message.find("cannot open file"), std::string::npos) << w.message;

  const std::string folder = dir.path().string();
  const int opened = maxelem_open(folder.c_str(), &e);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(opened, maxelem_code(e));
  const Walk f = WalkOf(e);
  EXPECT_TRUE(f.values.empty());
  EXPECT_LT(f.code, 0);
  EXPECT_EQ(f, CxxWalkOf(folder));
}

// A name outside ASCII, in UTF-8: it opens on every system (through its wide form on Windows),
// and the message shows it in UTF-8.
TEST(CInterface, NameInUtf8) {
  const TempDir dir;
  const std::filesystem::path file = dir.path() / std::filesystem::path(u8"日本 é.txt");
  {
    std::ofstream out(file, std::ios::binary);  // by the path: wide on Windows
    out << "4 5\n";
  }
  const std::u8string u8 = file.u8string();
  const std::string name(u8.begin(), u8.end());
  maxelem_enor* e = nullptr;
  ASSERT_EQ(maxelem_open(name.c_str(), &e), 0);
  EXPECT_EQ(WalkOf(e).values, (std::vector<int>{4, 5}));

  const std::u8string u8missing = (dir.path() / std::filesystem::path(u8"無い.txt")).u8string();
  const std::string missing(u8missing.begin(), u8missing.end());
  ASSERT_EQ(maxelem_open(missing.c_str(), &e), -ENOENT);
  const char* message = nullptr;
  ASSERT_EQ(maxelem_message(e, &message), 0);
  EXPECT_NE(std::string(message).find("\\xe7\\x84\\xa1\\xe3\\x81\\x84.txt: cannot open file"),
            std::string::npos)
      << message;
  maxelem_close(e);
#ifdef _WIN32
  ASSERT_EQ(maxelem_open_wide(file.c_str(), &e), 0);
  EXPECT_EQ(WalkOf(e).values, (std::vector<int>{4, 5}));
  // Not UTF-8: refused, with no handle.
  EXPECT_EQ(maxelem_open("\xff.txt", &e), -EILSEQ);
  EXPECT_EQ(e, nullptr);
#endif
}

// Every function refuses a null handle and a null pointer with -EINVAL, and touches nothing.
TEST(CInterface, NullIsRefused) {
  const TempDir dir;
  const std::string file = dir.Write("in.txt", "1 2").string();
  maxelem_enor* e = reinterpret_cast<maxelem_enor*>(&e);  // no handle: made null
  EXPECT_EQ(maxelem_open(nullptr, &e), -EINVAL);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(maxelem_open(file.c_str(), nullptr), -EINVAL);
  e = reinterpret_cast<maxelem_enor*>(&e);
  EXPECT_EQ(maxelem_open_memory(nullptr, 0, "text", &e), -EINVAL);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(maxelem_open_memory("1", 1, nullptr, &e), -EINVAL);
  EXPECT_EQ(maxelem_open_memory("1", 1, "text", nullptr), -EINVAL);
#ifdef _WIN32
  EXPECT_EQ(maxelem_open_wide(nullptr, &e), -EINVAL);
#endif
  EXPECT_EQ(maxelem_first(nullptr), -EINVAL);
  EXPECT_EQ(maxelem_next(nullptr), -EINVAL);
  EXPECT_EQ(maxelem_end(nullptr), -EINVAL);
  EXPECT_EQ(maxelem_code(nullptr), -EINVAL);
  int value = 7;
  std::uint64_t line = 7;
  const char* message = "untouched";
  EXPECT_EQ(maxelem_current(nullptr, &value), -EINVAL);
  EXPECT_EQ(maxelem_line(nullptr, &line), -EINVAL);
  EXPECT_EQ(maxelem_message(nullptr, &message), -EINVAL);
  std::size_t got = 7;
  EXPECT_EQ(maxelem_read(nullptr, &value, 1, &got), -EINVAL);
  EXPECT_EQ(got, 7u);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(line, 7u);
  EXPECT_STREQ(message, "untouched");
  maxelem_close(nullptr);

  ASSERT_EQ(maxelem_open(file.c_str(), &e), 0);
  EXPECT_EQ(maxelem_first(e), 0);
  EXPECT_EQ(maxelem_current(e, nullptr), -EINVAL);
  EXPECT_EQ(maxelem_line(e, nullptr), -EINVAL);
  EXPECT_EQ(maxelem_message(e, nullptr), -EINVAL);
  EXPECT_EQ(maxelem_read(e, nullptr, 1, &got), -EINVAL);
  EXPECT_EQ(maxelem_read(e, &value, 1, nullptr), -EINVAL);
  ASSERT_EQ(maxelem_current(e, &value), 0);
  EXPECT_EQ(value, 1);                             // the refusals changed nothing
  EXPECT_EQ(maxelem_read(e, &value, 0, &got), 0);  // room for none: reads none
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(maxelem_read(e, &value, 1, &got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(value, 2);
  maxelem_close(e);
}

// An allocation that fails anywhere, in the open or in the walk (by maxelem_next and by
// maxelem_read, in turn): a code, never an exception
// (which would end the program at the interface's noexcept). An open that cannot make its
// handle gives none; a walk ends with memory's code, or with its bad word's once the values
// before it are out.
TEST(CInterface, AllocationFailureIsACode) {
  const TempDir dir;
  const std::string file = dir.Write("in.txt", "1 2\n12abc 5\n").string();
  const Walk want = CxxWalkOf(file);
  std::vector<int> got;
  got.reserve(8);
  long made = 0;
  {
    g_made = 0;
    g_left = 1L << 30;
    maxelem_enor* e = nullptr;
    maxelem_open(file.c_str(), &e);
    for (maxelem_first(e); maxelem_end(e) == 0; maxelem_next(e)) {
    }
    g_left = -1;
    made = g_made;
    maxelem_close(e);
  }
  ASSERT_GT(made, 1);
  for (long n = 0; n < made; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n + 1) + " of " + std::to_string(made));
    got.clear();
    maxelem_enor* e = nullptr;
    g_left = n;
    const int opened = maxelem_open(file.c_str(), &e);
    int last = opened;
    if (e != nullptr && n % 2 == 0) {
      for (last = maxelem_first(e); maxelem_end(e) == 0; last = maxelem_next(e)) {
        int v = 0;
        maxelem_current(e, &v);
        got.push_back(v);
      }
    } else if (e != nullptr) {  // by maxelem_read, whose values before the failure count
      std::size_t read = 0;
      do {
        got.resize(got.size() + 2);
        last = maxelem_read(e, got.data() + got.size() - 2, 2, &read);
        got.resize(got.size() - 2 + read);
      } while (read == 2);
    }
    g_left = -1;
    if (e == nullptr) {
      EXPECT_EQ(opened, -ENOMEM);
      continue;
    }
    EXPECT_EQ(last, maxelem_code(e));
    ASSERT_LE(got.size(), want.values.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.values.begin()));
    EXPECT_EQ(maxelem_code(e), got.size() == want.values.size() ? want.code : -ENOMEM);
    maxelem_close(e);
  }
}

}  // namespace
