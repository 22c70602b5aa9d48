// The enumerator as a library's caller uses it: codes and lines of its failures, file names in
// its messages, moves, enumerators in a vector, and misuse that must stay defined.
#include <gtest/gtest.h>
#include <maxelem/enor.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "source.h"  // enor::kBlock
#include "temp_dir.h"

using maxelem::Enor;
using namespace std::string_literals;  // "...\0..."s, bytes with zeros

namespace {

static_assert(std::is_nothrow_move_constructible_v<Enor> &&
              std::is_nothrow_move_assignable_v<Enor>);
static_assert(!std::is_copy_constructible_v<Enor> && !std::is_copy_assignable_v<Enor>);

// The values of a walk from where the enumerator is to its end.
std::vector<int> Rest(Enor& e) {
  std::vector<int> v;
  for (; !e.End(); e.Next()) v.push_back(e.Current());
  return v;
}

TEST(EnorCodes, Category) {
  const std::error_code bad = maxelem::make_error_code(maxelem::errc::not_an_integer);
  const std::error_code range = maxelem::make_error_code(maxelem::errc::out_of_range);
  EXPECT_EQ(bad.category(), maxelem::category());
  EXPECT_STREQ(maxelem::category().name(), "maxelem");
  EXPECT_EQ(bad.message(), "not an integer");
  EXPECT_EQ(range.message(), "out of range");
  EXPECT_NE(bad, range);
  EXPECT_TRUE(bad);
}

// What the category says of every value, known or not: its message, and its default condition,
// which is the standard's for errc's values and one of its own for the rest, so that a value
// that errc lacks never passes for a system error of the same number.
TEST(EnorCodes, MessagesAndConditionsOfEveryValue) {
  const std::error_category& c = maxelem::category();
  struct Value {
    int value;
    const char* message;
    std::error_condition condition;
  };
  const Value kValues[] = {
      {1, "not an integer", std::errc::invalid_argument},
      {2, "out of range", std::errc::result_out_of_range},
      {0, "unknown error", {0, c}},
      {3, "unknown error", {3, c}},
      {-1, "unknown error", {-1, c}},
  };
  for (const Value& v : kValues) {
    SCOPED_TRACE(v.value);
    EXPECT_EQ(c.message(v.value), v.message);
    EXPECT_EQ(c.default_error_condition(v.value), v.condition);
    EXPECT_EQ(std::error_code(v.value, c).default_error_condition().category(),
              v.condition.category());
  }
  // A value of the category that errc lacks equals no standard condition of its number.
  for (const int v : {0, 3, -1}) {
    EXPECT_NE(std::error_code(v, c), std::error_condition(v, std::generic_category())) << v;
  }
  EXPECT_NE(std::error_code(3, c), std::errc::no_such_process);  // ESRCH is 3 on Linux
}

// The codes' numbers are part of the interface: a caller built against an earlier header
// compares the codes that Code gives with its own copies of them.
TEST(EnorCodes, NumbersAreFixed) {
  struct Pinned {
    maxelem::errc e;
    int value;
    const char* word;  // a file whose enumeration stops with that code
  };
  const Pinned kPinned[] = {{maxelem::errc::not_an_integer, 1, "1 x"},
                            {maxelem::errc::out_of_range, 2, "1 2147483648"}};
  const TempDir dir;
  for (const Pinned& p : kPinned) {
    EXPECT_EQ(static_cast<int>(p.e), p.value);
    const std::error_code want(p.value, maxelem::category());
    EXPECT_EQ(maxelem::make_error_code(p.e), want);
    EXPECT_EQ(want, p.e);  // and as the condition that callers compare with
    Enor e(dir.Write("in.txt", p.word).string());
    e.First();
    EXPECT_EQ(Rest(e), std::vector<int>{1}) << p.word;
    EXPECT_EQ(e.Code(), want) << p.word;
  }
}

// Each failure's code and line, and what a file that ends cleanly gives; the message is the
// one that Error has always given, here after the file's path.
struct Row {
  const char* name;
  std::string bytes;  // the file's bytes; "missing" is not written, "folder" is a folder
  std::error_code code;
  std::uint64_t line;
  std::string err;  // Error() after the path
  std::vector<int> values;
};

// A failed row is named by its file, not shown as bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class EnorCode : public ::testing::TestWithParam<Row> {};

TEST_P(EnorCode, CodeAndLine) {
  const Row& r = GetParam();
  const TempDir dir;
  auto file = dir.path() / r.name;
  const std::string name = r.name;
  if (name == "folder") {
    file = dir.path();
  } else if (name != "missing") {
    dir.Write(r.name, r.bytes);
  }
  Enor e(file.string());
  // Sound until a read fails: opening a file says nothing yet.
  if (name != "missing" && name != "folder") {
    EXPECT_FALSE(e.Code());
    EXPECT_EQ(e.Line(), 0u);
  }
  e.First();
  EXPECT_EQ(Rest(e), r.values);
  EXPECT_EQ(e.Code(), r.code) << e.Code().message();
  EXPECT_EQ(e.Line(), r.line);
  EXPECT_EQ(e.Error(), r.err.empty() ? "" : file.string() + r.err);
  e.Next();  // a read after the end changes nothing
  EXPECT_EQ(e.Code(), r.code);
  EXPECT_EQ(e.Line(), r.line);
}

std::error_code System(int errnum) { return {errnum, std::generic_category()}; }
std::error_code Word(maxelem::errc e) { return maxelem::make_error_code(e); }
std::string Reason(int errnum) { return std::generic_category().message(errnum); }

const std::string kLong = std::string(maxelem::enor::kBlock + 7, '9');  // over a block's end
const auto kRows = {
    Row{"missing", "", System(ENOENT), 0, ": cannot open file: " + Reason(ENOENT), {}},
#ifdef _WIN32  // Windows refuses to open a folder
    Row{"folder", "", System(EACCES), 0, ": cannot open file: " + Reason(EACCES), {}},
#else
    Row{"folder", "", System(EISDIR), 0, ": read error: " + Reason(EISDIR), {}},
#endif
    Row{"clean", "1 2\n3\n", {}, 0, "", {1, 2, 3}},
    Row{"empty", "", {}, 0, "", {}},
    Row{"blank", " \n\n\t\n", {}, 0, "", {}},
    Row{"bad",
        "1\n2\n3x 4\n",
        Word(maxelem::errc::not_an_integer),
        3,
        ":3: not an integer: '3x'",
        {1, 2}},
    Row{"bad_first", "-", Word(maxelem::errc::not_an_integer), 1, ":1: not an integer: '-'", {}},
    Row{"range",
        "7\n-2147483649\n",
        Word(maxelem::errc::out_of_range),
        2,
        ":2: out of range: '-2147483649'",
        {7}},
    Row{"range_long",
        "\n\n5 " + kLong,
        Word(maxelem::errc::out_of_range),
        3,
        ":3: out of range: '" + kLong.substr(0, 40) + "...'",
        {5}},
    // UTF-16 with its mark, as bytes: "1\n2\n\n-9x" in LE, "1\n2" in BE.
    Row{"utf16",
        "\xff\xfe"
        "1\0\n\0"
        "2\0\n\0\n\0-\0"
        "9\0x\0"s,
        Word(maxelem::errc::not_an_integer),
        4,
        ":4: not an integer: '-9x'",
        {1, 2}},
    Row{"utf16_clean",
        "\xfe\xff\0"
        "1\0\n\0"
        "2"s,
        {},
        0,
        "",
        {1, 2}},
};

INSTANTIATE_TEST_SUITE_P(Files, EnorCode, ::testing::ValuesIn(kRows),
                         [](const auto& p) { return std::string(p.param.name); });

// Codes compare with the standard's conditions, as a caller tests them.
TEST(EnorCodes, MissingFileAndFolderAsConditions) {
  const TempDir dir;
  Enor missing((dir.path() / "nosuch:12").string());  // a name in the shape of FILE:LINE
  missing.First();
  EXPECT_TRUE(missing.End());
  EXPECT_EQ(missing.Code(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.Line(), 0u);
#ifndef _WIN32
  Enor folder(dir.path().string());
  folder.First();
  EXPECT_EQ(folder.Code(), std::errc::is_a_directory);
#endif
}

// A file's name in a message is escaped as a word's bytes are: no raw control byte, and bytes
// outside printable ASCII as \xHH.
TEST(EnorNames, EscapedInMessages) {
  const TempDir dir;
  const std::string folder = dir.path().string();
  Enor missing(folder + "/no\x1b[2J\x7f\xc3\xa9 'x'");
  missing.First();
  const std::string shown = folder + "/no\\x1b[2J\\x7f\\xc3\\xa9 'x': cannot open file: ";
  EXPECT_EQ(missing.Error().substr(0, shown.size()), shown);  // then the system's reason
#ifndef _WIN32  // Windows allows no control byte in a file's name
  const auto file = dir.Write("a\tb\nc.txt", "1 x");
  Enor bad(file.string());
  bad.First();
  EXPECT_EQ(Rest(bad), std::vector<int>{1});
  EXPECT_EQ(bad.Error(), folder + "/a\\x09b\\x0ac.txt:1: not an integer: 'x'");
  EXPECT_EQ(bad.Code(), maxelem::errc::not_an_integer);
#endif
  // A path's name, and a stream's, whether it fails at once or at a word.
  Enor path(std::filesystem::path(folder + "/no\x1b[2J.txt"));
  path.First();
  const std::string path_shown = folder + "/no\\x1b[2J.txt: cannot open file";
  EXPECT_EQ(path.Error().substr(0, path_shown.size()), path_shown);
  std::istringstream words("1 x");
  Enor stream(words,
              "pipe\x1b[2J\x9b"
              "1m");
  stream.First();
  EXPECT_EQ(Rest(stream), std::vector<int>{1});
  EXPECT_EQ(stream.Error(), "pipe\\x1b[2J\\x9b1m:1: not an integer: 'x'");
  std::istringstream failed;
  failed.setstate(std::ios::failbit);
  Enor unread(failed, "pipe\x1b[2J");
  unread.First();
  EXPECT_EQ(unread.Error(), "pipe\\x1b[2J: read error");
}

// Files whose walks cross from the decoded batches to the byte-at-a-time reader (a word over a
// block's end), so that a move finds the current value in either place.
std::string Numbers(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += std::to_string(i) + (i % 10 == 0 ? "\n" : " ");
  return s;
}

TEST(EnorMoves, ConstructionMidWalkGoesOn) {
  const TempDir dir;
  const std::string lead(maxelem::enor::kBlock - 3, ' ');
  const std::vector<std::pair<std::string, std::vector<int>>> files = {
      {Numbers(3000), {}},
      {lead + "123456 7 8", {123456, 7, 8}},  // 123456 is read across the block's end
  };
  for (const auto& [bytes, tail] : files) {
    const auto file = dir.Write("in.txt", bytes);
    Enor all(file.string());
    all.First();
    const std::vector<int> want = Rest(all);
    for (std::size_t at = 0; at <= want.size(); ++at) {
      SCOPED_TRACE("move after " + std::to_string(at) + " values");
      Enor a(file.string());
      a.First();
      std::vector<int> got;
      for (std::size_t i = 0; i < at; ++i, a.Next()) got.push_back(a.Current());
      Enor b(std::move(a));
      EXPECT_TRUE(a.End());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
      for (const int v : Rest(b)) got.push_back(v);
      EXPECT_EQ(got, want);
      EXPECT_TRUE(b.Error().empty());
      if (at > 40) at += 97;  // every step near the start, then a sample
    }
    if (!tail.empty()) {
      EXPECT_EQ(want, tail);
    }
  }
}

// The moved-from enumerator is ended and sound: reading it is defined, and it takes a new one.
TEST(EnorMoves, MovedFromIsEndedAndAssignable) {
  const TempDir dir;
  const auto one = dir.Write("one.txt", "1 2 3");
  const auto two = dir.Write("two.txt", "4\nx");
  Enor a(one.string());
  a.First();
  Enor b = std::move(a);
  // NOLINTBEGIN(bugprone-use-after-move): what a moved-from enumerator gives is defined
  EXPECT_TRUE(a.End());
  a.Next();
  a.First();
  EXPECT_TRUE(a.End());
  EXPECT_EQ(a.Current(), 0);
  EXPECT_TRUE(a.Error().empty());
  EXPECT_FALSE(a.Code());
  EXPECT_EQ(a.Line(), 0u);
  a = Enor(two.string());
  // NOLINTEND(bugprone-use-after-move)
  a.First();
  EXPECT_EQ(Rest(a), std::vector<int>{4});
  EXPECT_EQ(a.Line(), 2u);
  EXPECT_EQ(Rest(b), (std::vector<int>{1, 2, 3}));

  // Assignment over an enumerator mid-walk closes its file; the failure moves with the rest.
  Enor c(one.string());
  c.First();
  c = std::move(a);
  EXPECT_TRUE(c.End());
  EXPECT_EQ(c.Code(), maxelem::errc::not_an_integer);
  EXPECT_EQ(c.Error(), two.string() + ":2: not an integer: 'x'");
  // Assigned to itself, an enumerator is unchanged.
  Enor& same = c;
  c = std::move(same);
  EXPECT_EQ(c.Line(), 2u);
}

// Enumerators kept in a vector, which moves them as it grows, walked in turns.
TEST(EnorMoves, InAVector) {
  const TempDir dir;
  std::vector<Enor> es;
  std::vector<std::int64_t> want;
  for (int f = 0; f < 9; ++f) {
    const int n = 500 * f + 1;
    const auto file = dir.Write(std::to_string(f) + ".txt", Numbers(n));
    es.emplace_back(file.string());
    es.back().First();
    want.push_back(std::int64_t{n} * (n + 1) / 2);
  }
  std::vector<std::int64_t> sums(es.size());
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < es.size(); ++i) {
      if (es[i].End()) continue;
      sums[i] += es[i].Current();
      es[i].Next();
      more = true;
    }
  }
  EXPECT_EQ(sums, want);
  for (const Enor& e : es) EXPECT_FALSE(e.Code());
}

// A name, as a literal, a pointer or a string, opens the file; only a std::string_view is text.
TEST(EnorNames, LiteralOpensTheFile) {
  const TempDir dir;
  dir.Write("in.txt", "4 5");
  const auto was = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const char* const name = "in.txt";
  Enor literal("in.txt");
  Enor pointer(name);
  Enor string(std::string("in.txt"));
  Enor text(std::string_view("in.txt"));
  for (Enor* e : {&literal, &pointer, &string}) {
    e->First();
    EXPECT_EQ(Rest(*e), (std::vector<int>{4, 5}));
    EXPECT_TRUE(e->Error().empty());
  }
  text.First();
  EXPECT_TRUE(text.End());
  EXPECT_EQ(text.Error(), "memory:1: not an integer: 'in.txt'");
  std::filesystem::current_path(was);
}

// A default-constructed enumerator is ended as a moved-from one, and takes one assigned later:
// a member filled in after its owner is made.
TEST(EnorLifetimes, DefaultConstructedThenAssigned) {
  struct Owner {
    Enor e;
  } owner;
  EXPECT_TRUE(owner.e.End());
  owner.e.First();
  owner.e.Next();
  EXPECT_TRUE(owner.e.End());
  EXPECT_EQ(owner.e.Current(), 0);
  EXPECT_TRUE(owner.e.Error().empty());
  EXPECT_FALSE(owner.e.Code());
  EXPECT_EQ(owner.e.Line(), 0u);
  owner.e = Enor(std::string_view("7 8"));
  owner.e.First();
  EXPECT_EQ(Rest(owner.e), (std::vector<int>{7, 8}));
}

#ifdef __linux__
// The process's open files, as Linux lists them.
std::size_t OpenFiles() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}
#endif

// The file is closed as soon as the enumeration ends, at its end or at a failure, while the
// enumerator lives on: it can be removed then, on Windows too.
TEST(EnorLifetimes, FileLetGoAtTheEnd) {
  const TempDir dir;
  for (const char* bytes : {"1 2 3", "1 2 x"}) {
    SCOPED_TRACE(bytes);
    const auto file = dir.Write("in.txt", bytes);
#ifdef __linux__
    const std::size_t before = OpenFiles();
#endif
    Enor e(file.string());
    e.First();
    e.Next();
#ifdef __linux__
    EXPECT_EQ(OpenFiles(), before + 1);
#endif
    while (!e.End()) e.Next();
#ifdef __linux__
    EXPECT_EQ(OpenFiles(), before);
#endif
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::remove(file, ec)) << ec.message();
    EXPECT_EQ(e.Current(), bytes[4] == 'x' ? 2 : 3);
  }
}

// Misuse that must stay defined (the sanitizers' builds check it): Current before First, Next
// after the end, and First again, which reads on as Next does rather than starting over.
TEST(EnorMisuse, CurrentBeforeFirstAndFirstAgain) {
  const TempDir dir;
  Enor e(dir.Write("in.txt", "1 2 3").string());
  EXPECT_FALSE(e.End());
  static_cast<void>(e.Current());
  e.First();
  EXPECT_EQ(e.Current(), 1);
  e.First();
  EXPECT_EQ(e.Current(), 2);
  e.Next();
  e.Next();
  EXPECT_TRUE(e.End());
  for (int i = 0; i < 3; ++i) e.Next();
  EXPECT_TRUE(e.End());
  EXPECT_EQ(e.Current(), 3);
}

}  // namespace
