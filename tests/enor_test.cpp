#include "enor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reference.h"
#include "temp_dir.h"

namespace {

struct Walk {
  std::vector<int> values;
  std::string err;  // Error() once End, with the file's path taken off the front
};

// Walks a file in the order callers use, checking on the way the rules every enumeration keeps:
// Current is stable within a step, and once End is true, Next changes nothing.
Walk Enumerate(const std::filesystem::path& file) {
  Walk w;
  Enor e(file.string());
  for (e.First(); !e.End(); e.Next()) {
    w.values.push_back(e.Current());
    EXPECT_EQ(e.Current(), w.values.back());
  }
  const int last = e.Current();
  e.Next();
  EXPECT_TRUE(e.End());
  EXPECT_EQ(e.Current(), last);
  if (!w.values.empty()) {
    EXPECT_EQ(last, w.values.back());
  }
  w.err = e.Error();
  const std::string prefix = file.string();
  if (w.err.compare(0, prefix.size(), prefix) == 0) w.err.erase(0, prefix.size());
  return w;
}

// Enumerates the bytes once with each kernel that this processor can run, the portable one
// first: all must give the same walk.
Walk EnumerateBytes(const std::string& bytes) {
  TempDir dir;
  const auto file = dir.Write("in.txt", bytes);
  const scan::Fn active = scan::Active();
  Walk first;
  for (const scan::Kernel& k : scan::Available()) {
    scan::Use(k.fn);
    Walk w = Enumerate(file);
    if (k.fn == scan::Portable) {
      first = std::move(w);
    } else {
      EXPECT_EQ(w.values, first.values) << k.name << " differs from the portable kernel";
      EXPECT_EQ(w.err, first.err) << k.name << " differs from the portable kernel";
    }
  }
  scan::Use(active);
  return first;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> values;
  std::string err;
};

// A row as failure messages and test lists show it: its name, and the file's bytes as the
// program's messages show a word (escaped, at most 40 bytes).
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << ", in.txt '" << reference::Show(c.bytes) << "'";
}

std::string operator*(const std::string& s, std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i) r += s;
  return r;
}

const std::string a = "a";

const Case kCases[] = {
    {"newline_after_last", "3 7 5\n", {3, 7, 5}, ""},
    {"nothing_after_last", "3 7 5", {3, 7, 5}, ""},
    {"single_value", "5", {5}, ""},
    {"empty", "", {}, ""},
    {"whitespace_only", " \t\n\r\n\f\v ", {}, ""},
    {"crlf_and_signs", "-4\r\n+6\r\n", {-4, 6}, ""},
    {"extremes", "-2147483648\n2147483647\n", {-2147483648, 2147483647}, ""},
    {"leading_zeros_stay_decimal", "010 -0 +00", {10, 0, 0}, ""},
    {"leading_zeros_do_not_count_toward_range",
     "-0000000000002147483648 000000000000000000002147483647",
     {-2147483648, 2147483647},
     ""},
    {"byte_order_mark", "\xEF\xBB\xBF-42\n", {-42}, ""},
    {"byte_order_mark_only", "\xEF\xBB\xBF", {}, ""},
    {"byte_order_mark_later_is_a_word",
     "1 \xEF\xBB\xBF",
     {1},
     ":1: not an integer: '\\xef\\xbb\\xbf'"},
    {"letters_after_digits", "1 12abc 99", {1}, ":1: not an integer: '12abc'"},
    {"line_of_the_word", "1\n2\r\n\n  x 9", {1, 2}, ":4: not an integer: 'x'"},
    {"lone_sign", "7 -", {7}, ":1: not an integer: '-'"},
    {"two_signs", "+-3", {}, ":1: not an integer: '+-3'"},
    {"grouping", "1,000", {}, ":1: not an integer: '1,000'"},
    {"decimal_point", "2.5", {}, ":1: not an integer: '2.5'"},
    {"hex", "0x10", {}, ":1: not an integer: '0x10'"},
    {"one_above_max", "2147483648", {}, ":1: out of range: '2147483648'"},
    {"one_below_min", "1 -2147483649\n", {1}, ":1: out of range: '-2147483649'"},
    {"far_out_of_range", "99999999999999999999", {}, ":1: out of range: '99999999999999999999'"},
    {"out_of_range_then_letter", "99999999999x", {}, ":1: not an integer: '99999999999x'"},
    {"word_of_40_bytes_shown_whole", a * 40, {}, ":1: not an integer: '" + a * 40 + "'"},
    {"longer_word_cut_at_40", a * 41, {}, ":1: not an integer: '" + a * 40 + "...'"},
    {"long_number_out_of_range",
     "1" + std::string(50, '0'),
     {},
     ":1: out of range: '1" + std::string(39, '0') + "...'"},
    {"control_bytes_escaped",
     "\x1b[2J\x7f\x80\xff",
     {},
     ":1: not an integer: '\\x1b[2J\\x7f\\x80\\xff'"},
    {"nul_byte_is_part_of_a_word", std::string("4\0 5", 4), {}, ":1: not an integer: '4\\x00'"},
};

class EnorCase : public ::testing::TestWithParam<Case> {};

TEST_P(EnorCase, EnumeratesAndEnds) {
  const Case& c = GetParam();
  const Walk w = EnumerateBytes(c.bytes);
  EXPECT_EQ(w.values, c.values);
  EXPECT_EQ(w.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Files, EnorCase, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Enor, CurrentKeepsLastValueAfterBadWord) {
  TempDir dir;
  Enor e(dir.Write("in.txt", "5 abc 7").string());
  e.First();
  ASSERT_FALSE(e.End());
  EXPECT_EQ(e.Current(), 5);
  e.Next();
  EXPECT_TRUE(e.End());
  EXPECT_EQ(e.Current(), 5);
}

TEST(Enor, MissingFileEndsAtOnceWithReason) {
  TempDir dir;
  const auto file = dir.path() / "missing.txt";
  Enor e(file.string());
  EXPECT_FALSE(e.End());  // nothing is read before First
  e.First();
  EXPECT_TRUE(e.End());
  EXPECT_EQ(e.Error().rfind(file.string() + ": cannot open file", 0), 0u) << e.Error();
}

TEST(Enor, DirectoryIsAFailureNotAnEmptyFile) {
  TempDir dir;
  const Walk w = Enumerate(dir.path());
  EXPECT_TRUE(w.values.empty());
#ifdef _WIN32
  EXPECT_EQ(w.err.rfind(": cannot open file", 0), 0u) << w.err;
#else
  EXPECT_EQ(w.err.rfind(": read error", 0), 0u) << w.err;
#endif
}

// Words placed across the edge of the first block at every offset near it, with and without a
// byte after the file's last word.
TEST(Enor, WordsAcrossBlockEdge) {
  const std::string words = "-2147483648 +0000000000000000000021 2147483647";
  for (std::size_t lead = Enor::kBlock - words.size() - 2; lead <= Enor::kBlock + 1; ++lead) {
    for (const char* tail : {"", "\n"}) {
      SCOPED_TRACE("lead " + std::to_string(lead) + (*tail ? " with newline" : ""));
      const Walk w = EnumerateBytes(std::string(lead, ' ') + words + tail);
      EXPECT_EQ(w.values, (std::vector<int>{-2147483648, 21, 2147483647}));
      EXPECT_EQ(w.err, "");
    }
  }
}

TEST(Enor, BadWordsAcrossBlockEdge) {
  const std::string lines = std::string(Enor::kBlock / 2 - 1, '\n');
  for (std::size_t lead = Enor::kBlock / 2 - 8; lead <= Enor::kBlock / 2 + 1; ++lead) {
    SCOPED_TRACE("lead " + std::to_string(lead));
    const std::string body = lines + std::string(lead, ' ');
    const std::string at = std::string(":") += std::to_string(lines.size() + 1);
    EXPECT_EQ(EnumerateBytes(body + "1234567x9").err, at + ": not an integer: '1234567x9'");
    EXPECT_EQ(EnumerateBytes(body + "-2147483649").err, at + ": out of range: '-2147483649'");
  }
}

// Words longer than several blocks take constant memory and keep their verdict.
TEST(Enor, WordsLongerThanABlock) {
  const std::size_t n = 3 * Enor::kBlock + 5;
  EXPECT_EQ(EnumerateBytes("1 -" + std::string(n, '0') + "17 2").values,
            (std::vector<int>{1, -17, 2}));
  EXPECT_EQ(EnumerateBytes(std::string(n, '7')).err,
            ":1: out of range: '" + std::string(40, '7') + "...'");
  EXPECT_EQ(EnumerateBytes(std::string(n, '0') + "z").err,
            ":1: not an integer: '" + std::string(40, '0') + "...'");
}

}  // namespace

// Differential tests: Enor against the plain reference reader in fuzz/, on seeded random files.

// Each statement draws from rng at most once, so that the same seed gives the same file with any
// compiler: the order of draws within one expression is unspecified.
std::string RandomToken(std::mt19937& rng) {
  const auto full = [&] { return std::to_string(static_cast<std::int32_t>(rng())); };
  switch (rng() % 10) {
    case 0:
      return std::to_string(rng() % 1000);
    case 1: {
      static const char* const kEdges[] = {"-2147483648", "2147483647", "0",        "-0", "+0",
                                           "1000000000",  "-999999999", "99999999", "+7"};
      return kEdges[rng() % std::size(kEdges)];
    }
    case 2: {
      std::string zeros(rng() % 30, '0');
      return zeros + std::to_string(rng() % 100000);
    }
    case 3: {
      std::string zeros(rng() % 3, '0');
      return "+" + zeros + full();
    }
    case 4:
      return rng() % 200 == 0 ? "-" + std::string(Enor::kBlock + rng() % 1000, '0') + "42" : full();
    default:
      return full();
  }
}

std::string RandomSpace(std::mt19937& rng) {
  static const char* const kSpaces[] = {" ", " ", " ", "\n", "\r\n", "\t", "\f", "\v", " \n "};
  if (rng() % 100 == 0) {
    const auto n = 1 + rng() % 300;
    return std::string(n, rng() % 2 == 0 ? ' ' : '\n');
  }
  return kSpaces[rng() % std::size(kSpaces)];
}

void ExpectSameAsReference(const std::string& bytes) {
  const Walk w = EnumerateBytes(bytes);
  const reference::Outcome r = reference::Read(bytes, "");
  ASSERT_EQ(w.values.size(), r.values.size());
  EXPECT_EQ(w.values, r.values);
  EXPECT_EQ(w.err, r.err);
}

TEST(EnorDifferential, RandomValidFile) {
  std::mt19937 rng(20261222);
  std::string bytes;
  while (bytes.size() < std::size_t{4} * 1000 * 1000) {
    const std::string token = RandomToken(rng);
    bytes += token;
    bytes += RandomSpace(rng);
  }
  ExpectSameAsReference(bytes);
}

// Each word in the list, valid or not, placed across the first block edge at every offset, with
// and without a value and a newline after it, behind filler of valid values.
TEST(EnorDifferential, WordsAtEveryOffsetOfBlockEdge) {
  const std::string kWords[] = {"12abc",
                                "-",
                                "+",
                                "+-3",
                                "--1",
                                "2147483648",
                                "-2147483649",
                                "12345678901",
                                "1234567890",
                                "-2147483648",
                                "2147483647",
                                "-0",
                                "+0000000000000000000001",
                                "0x10",
                                "1,000",
                                "2.5",
                                "\x01\x7f\xff",
                                std::string(50, '9'),
                                std::string(45, 'a'),
                                "1" + std::string(100, '0'),
                                std::string(Enor::kBlock, '0') + "x",
                                "-" + std::string(Enor::kBlock + 3, '0') + "2147483648",
                                "9" + std::string(9, '0'),
                                "4294967296",
                                "18446744073709551616",
                                std::string("5\0", 2)};
  for (const std::string& word : kWords) {
    for (std::size_t back = 0; back <= std::min<std::size_t>(word.size(), 24) + 2; ++back) {
      std::string filler(Enor::kBlock - back, ' ');
      for (std::size_t i = 0; i + 2 < filler.size(); i += 9) filler[i] = '7';
      for (const char* tail : {"", "\n", " 5\n", " 5"}) {
        SCOPED_TRACE(::testing::Message() << "word '" << reference::Show(word) << "' back " << back
                                          << " tail '" << tail << "'");
        ExpectSameAsReference(filler + word + tail);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}
