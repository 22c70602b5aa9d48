// The enumerator: values, endings, messages and line numbers, each file read with every
// implementation (kernel, converter and UTF-16 copy).
#include <gtest/gtest.h>
#include <maxelem/enor.h>

#include <algorithm>  // std::count
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>  // std::generic_category
#include <utility>
#include <vector>

#include "../bench/caller.h"  // the benchmark's copy of the batch
#include "bounds.h"
#include "reference.h"
#include "source.h"  // enor::kBlock
#include "temp_dir.h"
#include "utf16_text.h"

using namespace maxelem;  // the library's names, as these tests use them

static_assert(caller::kBatch == enor::kBatch,
              "bench/caller.h's loop takes batches of the enumerator's size at most");

namespace {

struct Walk {
  std::vector<int> values;
  std::string err;  // Error() once End, with the file's path taken off the front
};

// The ways in that read the same bytes: the file by name, and the file's bytes in memory, each
// in a buffer of its own size, so that a read past them is one past an allocation's end.
enum class Way { kFile, kMemory };
const char* NameOf(Way w) { return w == Way::kFile ? "the file" : "memory"; }

// Walks a file in the order callers use, checking on the way the rules every enumeration keeps:
// Current is stable within a step, and once End is true, Next changes nothing.
Walk Enumerate(const std::filesystem::path& file, Way way = Way::kFile) {
  Walk w;
  std::vector<char> bytes;
  if (way == Way::kMemory) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    bytes.shrink_to_fit();
  }
  Enor e = way == Way::kFile ? Enor(file.string())
                             : Enor(std::string_view(bytes.data(), bytes.size()), file.string());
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

// Clears the stack below its caller's frame, where the enumerator's room for a group's edges
// comes next: an edge that a kernel fails to store then reads 0, wrong for any edge but a group's
// first, rather than the one that the kernel before it stored there for the same file.
void ClearStack() {
  volatile std::uint64_t room[4096];
  for (auto& r : room) r = 0;
}

// Walks the file after clearing the stack, called through a pointer that the compiler cannot see
// through, so that the clearing is not inlined into this frame, above the enumerator's.
Walk EnumerateCleared(const std::filesystem::path& file, Way way = Way::kFile) {
  static void (*volatile const clear)() = ClearStack;
  clear();
  return Enumerate(file, way);
}

// Enumerates the bytes once with each implementation that this processor can run, the portable one
// first, each way in: all must give the same walk. UTF-16 in memory is read as a stream is, the
// same for every implementation: from memory with the portable one alone.
Walk EnumerateBytes(const std::string& bytes, const TempDir& dir) {
  const auto file = dir.Write("in.txt", bytes);
  const scan::Implementation active = scan::Active();
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  Walk first;
  for (const scan::Implementation& k : scan::Available()) {
    scan::Use(k);
    for (const Way way : {Way::kFile, Way::kMemory}) {
      if (way == Way::kMemory && utf16 && k.find != scan::Portable) continue;
      Walk w = EnumerateCleared(file, way);
      if (k.find == scan::Portable && way == Way::kFile) {
        first = std::move(w);
      } else {
        EXPECT_EQ(w.values, first.values) << k.name << " from " << NameOf(way)
                                          << " differs from the portable implementation's file";
        EXPECT_EQ(w.err, first.err) << k.name << " from " << NameOf(way)
                                    << " differs from the portable implementation's file";
      }
    }
  }
  scan::Use(active);
  return first;
}

Walk EnumerateBytes(const std::string& bytes) {
  const TempDir dir;
  return EnumerateBytes(bytes, dir);
}

struct Case {
  std::string name;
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
    // Words of each length in turn, then shorter ones again: each length of the conversion
    // (up to 4 digits, 8, 10) meets the words just too long for it.
    {"one_to_ten_digits",
     "1 -22 +333 4444 55555 -666666 7777777 88888888 -999999999 1000000000 2147483647 -2147483648 "
     "4 -5555\n",
     {1, -22, 333, 4444, 55555, -666666, 7777777, 88888888, -999999999, 1000000000, 2147483647,
      -2147483648, 4, -5555},
     ""},
    {"five_digits_first", "55555 +123456789 1", {55555, 123456789, 1}, ""},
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
    {"zero_padded_to_17_to_34_bytes",
     "00000000000000001 -0000000000000002147483648\n+000000000000000000000000002147483647 "
     "0000000000000000000000000000000042",
     {1, -2147483648, 2147483647, 42},
     ""},
    {"digit_before_the_last_16_is_out_of_range",
     "5\n10000000000000000000",
     {5},
     ":2: out of range: '10000000000000000000'"},
    {"padded_one_below_min",
     "7 -0000000000000000002147483649",
     {7},
     ":1: out of range: "
     "'-0000000000000000002147483649'"},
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
                         [](const auto& p) { return p.param.name; });

// UTF-16 only: text that is not ASCII, surrogates, odd bytes. `tail` is bytes after the units.
struct Utf16Case {
  const char* name;
  std::u16string text;
  std::string tail;
  std::vector<int> values;
  std::string err;
};

const Utf16Case kUtf16Cases[] = {
    {"empty_after_the_mark", u"", "", {}, ""},
    {"powershell_lines", u"1\r\n2\r\n-3\r\n", "", {1, 2, -3}, ""},
    {"word_shown_in_utf8",
     u"7\n\u00E9t\u00E9",
     "",
     {7},
     ":2: not an integer: '\\xc3\\xa9t\\xc3\\xa9'"},
    {"no_break_space_is_part_of_a_word",
     u"1\u00A02 3",
     "",
     {},
     ":1: not an integer: '1\\xc2\\xa02'"},
    {"ideographic_space_is_part_of_a_word",
     u"4 5\u30006",
     "",
     {4},
     ":1: not an integer: '5\\xe3\\x80\\x806'"},
    {"fullwidth_digit_is_not_a_digit", u"\uFF11", "", {}, ":1: not an integer: '\\xef\\xbc\\x91'"},
    {"second_mark_is_a_word", u"\uFEFF1 2", "", {}, ":1: not an integer: '\\xef\\xbb\\xbf1'"},
    {"second_mark_alone", u"\uFEFF", "", {}, ":1: not an integer: '\\xef\\xbb\\xbf'"},
    {"surrogate_pair_in_a_bad_word",
     u"12\xD83D\xDE00"
     u"34",
     "",
     {},
     ":1: not an integer: '12\\xf0\\x9f\\x98\\x8034'"},
    {"unpaired_high_surrogate", u"1 \xD800 2", "", {1}, ":1: not an integer: '\\xef\\xbf\\xbd'"},
    {"high_surrogate_inside_a_number",
     u"1\n2\xD800"
     u"3",
     "",
     {1},
     ":2: not an integer: '2\\xef\\xbf\\xbd3'"},
    {"high_surrogate_at_the_end", u"1 \xDBFF", "", {1}, ":1: not an integer: '\\xef\\xbf\\xbd'"},
    {"unpaired_low_surrogate", u"1\n\n\xDC00", "", {1}, ":3: not an integer: '\\xef\\xbf\\xbd'"},
    {"final_odd_byte", u"5 ", "7", {5}, ":1: not an integer: '\\xef\\xbf\\xbd'"},
    {"only_a_high_surrogate", u"\xD800", "", {}, ":1: not an integer: '\\xef\\xbf\\xbd'"},
    {"only_an_odd_byte", u"", "7", {}, ":1: not an integer: '\\xef\\xbf\\xbd'"},
    {"final_odd_byte_is_not_a_line_feed",
     u"5 6",
     "\n",
     {5},
     ":1: not an integer: '6\\xef\\xbf\\xbd'"},
    {"high_surrogate_then_odd_byte",
     u"1 \xD800",
     "x",
     {1},
     ":1: not an integer: '\\xef\\xbf\\xbd\\xef\\xbf\\xbd'"},
    {"long_word_cut_at_40_bytes_of_utf8",
     std::u16string(14, u'\u3000'),
     "",
     {},
     ":1: not an integer: '" + std::string("\\xe3\\x80\\x80") * 13 + "\\xe3...'"},
};

// UTF-16 files, in both byte orders: each row above, and each row of the first table that is
// UTF-8, since the text after a UTF-16 mark reads exactly as it does after a UTF-8 mark.
std::vector<Case> Utf16Rows() {
  std::vector<Case> rows;
  for (const Endian order : {Endian::kLittle, Endian::kBig}) {
    const std::string suffix = std::string("_") + NameOf(order);
    for (const Utf16Case& c : kUtf16Cases) {
      rows.push_back({c.name + suffix, Utf16File(c.text, order, c.tail), c.values, c.err});
    }
    for (const Case& c : kCases) {
      std::string_view text = c.bytes;
      if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
      const auto units = Utf16FromUtf8(text);
      if (!units) continue;  // bytes that are not UTF-8 have no UTF-16 form
      rows.push_back({c.name + suffix, Utf16File(*units, order), c.values, c.err});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Utf16, EnorCase, ::testing::ValuesIn(Utf16Rows()),
                         [](const auto& p) { return p.param.name; });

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
  EXPECT_EQ(e.Error(),
            file.string() + ": cannot open file: " + std::generic_category().message(ENOENT));
}

// The whole message, the system's reason included: Windows refuses to open a directory.
TEST(Enor, DirectoryIsAFailureNotAnEmptyFile) {
  TempDir dir;
  const Walk w = Enumerate(dir.path());
  EXPECT_TRUE(w.values.empty());
#ifdef _WIN32
  EXPECT_EQ(w.err, ": cannot open file: " + std::generic_category().message(EACCES));
#else
  EXPECT_EQ(w.err, ": read error: " + std::generic_category().message(EISDIR));
#endif
}

// Words placed across the edge of the first block at every offset near it, with and without a
// byte after the file's last word.
TEST(Enor, WordsAcrossBlockEdge) {
  const std::string words = "-2147483648 +0000000000000000000021 2147483647";
  for (std::size_t lead = enor::kBlock - words.size() - 2; lead <= enor::kBlock + 1; ++lead) {
    for (const char* tail : {"", "\n"}) {
      SCOPED_TRACE("lead " + std::to_string(lead) + (*tail ? " with newline" : ""));
      const Walk w = EnumerateBytes(std::string(lead, ' ') + words + tail);
      EXPECT_EQ(w.values, (std::vector<int>{-2147483648, 21, 2147483647}));
      EXPECT_EQ(w.err, "");
    }
  }
}

TEST(Enor, BadWordsAcrossBlockEdge) {
  const std::string lines = std::string(enor::kBlock / 2 - 1, '\n');
  for (std::size_t lead = enor::kBlock / 2 - 8; lead <= enor::kBlock / 2 + 1; ++lead) {
    SCOPED_TRACE("lead " + std::to_string(lead));
    const std::string body = lines + std::string(lead, ' ');
    const std::string at = std::string(":") += std::to_string(lines.size() + 1);
    EXPECT_EQ(EnumerateBytes(body + "1234567x9").err, at + ": not an integer: '1234567x9'");
    EXPECT_EQ(EnumerateBytes(body + "-2147483649").err, at + ": out of range: '-2147483649'");
  }
}

// Words longer than several blocks take constant memory and keep their verdict.
TEST(Enor, WordsLongerThanABlock) {
  const std::size_t n = 3 * enor::kBlock + 5;
  EXPECT_EQ(EnumerateBytes("1 -" + std::string(n, '0') + "17 2").values,
            (std::vector<int>{1, -17, 2}));
  EXPECT_EQ(EnumerateBytes(std::string(n, '7')).err,
            ":1: out of range: '" + std::string(40, '7') + "...'");
  EXPECT_EQ(EnumerateBytes(std::string(n, '0') + "z").err,
            ":1: not an integer: '" + std::string(40, '0') + "...'");
}

// UTF-16: words across the edges of the first block read (which holds the mark) and the second,
// at every code unit near them, after lines of their own: the units of a word, a surrogate pair
// and a final odd byte fall on either side, and lines are counted across the edge.
TEST(Enor, Utf16WordsAcrossBlockEdges) {
  const std::u16string words = u"-2147483648 +0000000000000000000021 2147483647";
  const std::u16string pair =
      u"1\xD83D\xDE00"
      u"2";
  for (const Endian order : {Endian::kLittle, Endian::kBig}) {
    for (const std::size_t edge : {enor::kBlock, 2 * enor::kBlock}) {
      for (std::size_t back = 0; back <= words.size() + 1; ++back) {
        SCOPED_TRACE(std::string(NameOf(order)) + " edge " + std::to_string(edge) + " back " +
                     std::to_string(back));
        const std::u16string lines(edge / 2 - 1 - back, u'\n');  // the mark is a unit too
        const std::string at = std::string(":") += std::to_string(lines.size() + 1);
        EXPECT_EQ(EnumerateBytes(Utf16File(lines + words, order)).values,
                  (std::vector<int>{-2147483648, 21, 2147483647}));
        EXPECT_EQ(EnumerateBytes(Utf16File(lines + pair, order)).err,
                  at + ": not an integer: '1\\xf0\\x9f\\x98\\x802'");
        EXPECT_EQ(EnumerateBytes(Utf16File(lines + u"5", order, "7")).err,
                  at + ": not an integer: '5\\xef\\xbf\\xbd'");
      }
    }
  }
}

// The line of the word that ends the enumeration, bad or out of range, after a run of line feeds
// of each length that reaches a bound of a count: a 16-byte part, a 64-byte chunk, an 8-bit
// counter, a group, a block. Line feeds are counted in two places: by the kernels, a group at a
// time; and on the way to a word the converter refused, up to a whole group. So each run follows
// each kind of start: none, a word longer than a group and a word across the first block's edge
// (both read byte by byte, and followed by a line feed). Blanks before the run put the word at
// every offset of a 64-byte chunk, and for two runs at every offset of a group. Each file is read
// in UTF-8 and in UTF-16, with each kernel.
//
// Every file of the start across the block edge holds its first block of blanks, which each
// kernel reads again, the emulated ones slowly: at every offset, its files took half a minute.
// Its runs take 0 to 16 blanks only, every offset of a 16-byte part and one more: the offsets of
// a chunk and a group matter to the kernels, which start their group after the word just as they
// start one at the text's start for the other starts, and what this start adds is the count
// carried across the block's edge by the byte-at-a-time reader.
struct Start {
  std::string name;
  std::string text;
  std::vector<int> values;
  std::size_t most_blanks;  // of a run: the run's offsets, less where they are more than this
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

class EnorLines : public ::testing::TestWithParam<Start> {};

TEST_P(EnorLines, LineOfTheLastWordAfterRunsOfLineFeeds) {
  constexpr std::size_t g = scan::kGroup;
  struct Run {
    std::size_t feeds;
    std::size_t offsets;  // the blanks before the run: 0 to offsets - 1
  };
  const Run kRuns[] = {{0, 64},   {1, g},      {15, 64},           {16, 64},
                       {17, 64},  {63, 64},    {64, 64},           {65, 64},
                       {255, 64}, {256, g},    {257, 64},          {g - 1, 64},
                       {g, 64},   {g + 1, 64}, {enor::kBlock, 64}, {enor::kBlock + 1, 64}};
  // The word, and what follows it: a converter refuses an out-of-range word that ends in its
  // group, and leaves one at the end of the file to the byte-at-a-time reader.
  struct Last {
    std::string word;
    const char* tail;
    std::string what;
  };
  const Last kLast[] = {{"12x", "", "not an integer"},
                        {"2147483648", "\n", "out of range"},
                        {"-2147483649", "", "out of range"}};
  const Start& start = GetParam();
  const TempDir dir;
  for (const Run& run : kRuns) {
    for (std::size_t blanks = 0; blanks < std::min(run.offsets, start.most_blanks + 1); ++blanks) {
      const std::string text = start.text + std::string(blanks, ' ') + std::string(run.feeds, '\n');
      const auto line = std::count(text.begin(), text.end(), '\n') + 1;
      for (const Last& last : kLast) {
        // UTF-16 in one byte order or the other: the text after the mark is the same.
        const Endian order = blanks % 2 == 0 ? Endian::kLittle : Endian::kBig;
        const std::string utf8 = text + last.word + last.tail;
        const std::string utf16 = Utf16File(Utf16FromUtf8(utf8).value(), order);
        for (const std::string& file : {utf8, utf16}) {
          SCOPED_TRACE(::testing::Message()
                       << blanks << " blanks and " << run.feeds << " line feeds, in "
                       << (file == utf16 ? NameOf(order) : "UTF-8"));
          const Walk w = EnumerateBytes(file, dir);
          EXPECT_EQ(w.values, start.values);
          EXPECT_EQ(w.err, bounds::Cat({":", std::to_string(line), ": ", last.what, ": '",
                                        last.word, "'"}));
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, EnorLines,
                         ::testing::Values(Start{"no_word", "", {}, scan::kGroup},
                                           Start{"word_longer_than_a_group",
                                                 "+" + std::string(scan::kGroup + 5, '0') + "5\n",
                                                 {5},
                                                 scan::kGroup},
                                           Start{"word_across_the_block_edge",
                                                 std::string(enor::kBlock - 3, ' ') + "-12345\n",
                                                 {-12345},
                                                 16}),
                         [](const auto& p) { return p.param.name; });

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
      return "+" + zeros + std::to_string(rng() % 2147483648u);
    }
    case 4:
      return rng() % 200 == 0 ? "-" + std::string(enor::kBlock + rng() % 1000, '0') + "42" : full();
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

// A seeded random file of valid values, about 4 MB, with words of every kind the converters
// take, runs of blanks and line feeds, and words longer than a block; and how many values it has.
struct ValidText {
  std::string bytes;
  std::size_t values = 0;
};

ValidText RandomValidText() {
  std::mt19937 rng(20261222);
  ValidText t;
  while (t.bytes.size() < std::size_t{4} * 1000 * 1000) {
    const std::string token = RandomToken(rng);
    t.bytes += token;
    t.bytes += RandomSpace(rng);
    ++t.values;
  }
  return t;
}

// The file must be what it says, read to its end: one bad word would end both readers early, and
// they would agree on the few values before it.
void ExpectWholeFileAsReference(const std::string& bytes, std::size_t values) {
  const reference::Outcome r = reference::Read(bytes, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.values.size(), values);
  ExpectSameAsReference(bytes);
}

TEST(EnorDifferential, RandomValidFile) {
  const ValidText t = RandomValidText();
  ExpectWholeFileAsReference(t.bytes, t.values);
}

TEST(EnorDifferential, RandomValidFileInUtf16) {
  const ValidText t = RandomValidText();
  const std::u16string text = Utf16FromUtf8(t.bytes).value();
  for (const Endian order : {Endian::kLittle, Endian::kBig}) {
    SCOPED_TRACE(NameOf(order));
    ExpectWholeFileAsReference(Utf16File(text, order), t.values);
  }
}

// Each word at a bound of the converters' loops, at each place of the first rounds of four or
// eight of a file, after a first word that moves the loop up to where the rounds meet it.
TEST(EnorDifferential, BoundWordsInRounds) {
  for (const std::string& mover : bounds::Movers()) {
    for (const std::string& word : bounds::Words()) {
      for (std::size_t place = 1; place <= bounds::kPlaces; ++place) {
        std::string text;
        for (const std::string& w : bounds::Row(mover, word, place)) text += w + "\n";
        SCOPED_TRACE(text);
        ExpectSameAsReference(text);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Words, valid or not, to place across a block edge.
const std::string kEdgeWords[] = {"12abc",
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
                                  std::string(enor::kBlock, '0') + "x",
                                  "-" + std::string(enor::kBlock + 3, '0') + "2147483648",
                                  "9" + std::string(9, '0'),
                                  "4294967296",
                                  "18446744073709551616",
                                  std::string("5\0", 2)};

// Each word in the list, valid or not, placed across the first block edge at every offset, with
// and without a value and a newline after it, behind filler of valid values.
TEST(EnorDifferential, WordsAtEveryOffsetOfBlockEdge) {
  for (const std::string& word : kEdgeWords) {
    for (std::size_t back = 0; back <= std::min<std::size_t>(word.size(), 24) + 2; ++back) {
      std::string filler(enor::kBlock - back, ' ');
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

// The same in UTF-16 files, in both byte orders, at every code unit near the first block edge:
// the words above with each byte a code unit (up to U+00FF), and words of UTF-16's own.
TEST(EnorDifferential, Utf16WordsAtEveryOffsetOfBlockEdge) {
  std::vector<std::u16string> words = {u"\u00E9",       u"1\u00A02",
                                       u"\u3000",       u"\uFEFF",
                                       u"\uFF11",       std::u16string(u"12\xD83D\xDE00") + u"34",
                                       u"\xDBFF\xDFFF", u"\xD800",
                                       u"\xDC00",       std::u16string(u"\xD800") + u"5",
                                       u"\xDC00\xD800", std::u16string(14, u'\u3000')};
  std::u16string pairs;
  for (int i = 0; i < 15; ++i) pairs += u"\xD83D\xDE00";
  words.push_back(pairs);
  for (const std::string& word : kEdgeWords) {
    std::u16string units;
    for (const char c : word) units += static_cast<char16_t>(static_cast<unsigned char>(c));
    words.push_back(units);
  }
  struct Tail {
    std::u16string text;
    const char* bytes;  // an odd byte
  };
  const Tail kTails[] = {{u"", ""}, {u"\n", ""}, {u" 5\n", ""}, {u" 5", ""}, {u"", "7"}};
  for (const Endian order : {Endian::kLittle, Endian::kBig}) {
    for (const std::u16string& word : words) {
      for (std::size_t back = 0; back <= std::min<std::size_t>(word.size(), 24) + 2; ++back) {
        std::u16string filler(enor::kBlock / 2 - 1 - back, u' ');
        for (std::size_t i = 0; i + 2 < filler.size(); i += 9) filler[i] = u'7';
        for (const Tail& tail : kTails) {
          const std::string bytes = Utf16File(filler + word + tail.text, order, tail.bytes);
          SCOPED_TRACE(::testing::Message() << NameOf(order) << " word '"
                                            << reference::Show(reference::Utf8FromUtf16(
                                                   Utf16Bytes(word, order), order == Endian::kBig))
                                            << "' back " << back << " tail " << tail.text.size()
                                            << "+" << std::string_view(tail.bytes).size());
          ExpectSameAsReference(bytes);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

namespace {

// The bytes around a word. A converter reads up to 32 bytes before a word's end, and those that
// are not the word's must count for nothing: a mask over them that reaches past the blank before
// the word, or one that covers them all, takes a minus of an earlier word as the word's sign, or
// its digits as the word's. So each row puts words of one kind, after the same bytes, at each place
// of the rounds: its first word (a mover, which sets the block's loop as in BoundWordsInRounds),
// then 16 words of one length or a bound word, each after the 32 bytes before its end filled with
// one earlier word at one offset and blanks: a minus or a plus with zeros, zeros, a digit, or
// blanks alone. Every row has a group of the file to itself, so that the rounds start at its first
// word; the words' values change with their place, so that words mixed up between lanes show.
struct Row {
  std::string text;   // the row's words, their values in order
  std::string label;  // what failure messages show of it
  std::size_t values;
};

// The words that can fool a converter, for a loop of words of up to `most` bytes: each fits that
// loop, so that the rows stay in it.
std::vector<std::string> Foolers(std::size_t most) {
  const std::size_t k = std::min<std::size_t>(most, 16);
  return {"-0", "+0", "0", "9", "-" + std::string(k - 1, '0'), std::string(k, '0')};
}

// The bytes before a word of n bytes, up to 32 before its end and at least a blank: blanks
// alone, and each fooler at each offset there, blanks after it; only minuses with `minus`.
std::vector<std::string> Befores(std::size_t n, std::size_t most, bool minus) {
  const std::size_t room = n < 32 ? 32 - n : 1;
  std::vector<std::string> out = {std::string(room, ' ')};
  for (const std::string& w : Foolers(most)) {
    if (minus && w[0] != '-') continue;
    for (std::size_t at = 0; at + w.size() < room; ++at) {
      out.push_back(std::string(at, ' ') + w + std::string(room - at - w.size(), ' '));
    }
  }
  return out;
}

// A word of n bytes whose value depends on `place`, with a minus or not.
std::string WordAt(std::size_t n, std::size_t place, bool neg) {
  const std::string nine = "123456789";
  std::string digits;
  const std::size_t d = neg ? n - 1 : n;
  for (std::size_t i = 0; i < std::min<std::size_t>(d, 9); ++i) digits += nine[(i + place) % 9];
  return bounds::Cat({neg ? "-" : "", std::string(d - digits.size(), '0'), digits});
}

// The loop that a mover of n bytes moves a block to: words of up to 4, 8, 16 or any length.
std::size_t LoopOf(std::size_t n) { return n <= 4 ? 4 : n <= 8 ? 8 : n <= 16 ? 16 : 32; }

// A row: the mover, `shift` more words (after a fooler, the words take every other place: one
// more puts them at the others), then 16 words, word(place), each after `before`; padded to a
// group, its last byte a line feed. The enumeration stops at the first word out of range, so a
// row with one goes in a file of its own.
Row MakeRow(const std::string& mover, std::size_t shift, const std::string& before,
            const std::function<std::string(std::size_t)>& word, const std::string& label) {
  Row r{mover, label, 1 + shift};
  for (std::size_t i = 0; i < shift; ++i) r.text += std::string(33, ' ') + "0";
  const bool fooler = before.find_first_not_of(' ') != std::string::npos;
  for (std::size_t place = 1; place <= 16; ++place) {
    r.text += ' ' + before + word(place);
    r.values += fooler ? 2 : 1;
  }
  EXPECT_LT(r.text.size(), scan::kGroup);
  r.text.resize(scan::kGroup - 1, ' ');
  r.text += '\n';
  return r;
}

// Reads the rows as one file with each kernel and compares with the reference reader, naming the
// first row that differs.
void ExpectRowsAsReference(const std::vector<Row>& rows, const TempDir& dir) {
  std::string bytes;
  for (const Row& r : rows) bytes += r.text;
  const reference::Outcome want = reference::Read(bytes, "");
  const auto file = dir.Write("in.txt", bytes);
  const scan::Implementation active = scan::Active();
  for (const scan::Implementation& k : scan::Available()) {
    scan::Use(k);
    for (const Way way : {Way::kFile, Way::kMemory}) {
      const Walk w = EnumerateCleared(file, way);
      std::size_t i = 0;
      while (i < w.values.size() && i < want.values.size() && w.values[i] == want.values[i]) ++i;
      if (i == w.values.size() && i == want.values.size() && w.err == want.err) continue;
      std::size_t row = 0;
      for (std::size_t seen = rows[0].values; seen <= i && row + 1 < rows.size(); ++row) {
        seen += rows[row + 1].values;
      }
      ADD_FAILURE() << k.name << " from " << NameOf(way) << ": value " << i << " of "
                    << want.values.size() << " ("
                    << (i < w.values.size() ? std::to_string(w.values[i]) : "none")
                    << ", reference "
                    << (i < want.values.size() ? std::to_string(want.values[i]) : "none")
                    << "), error '" << w.err << "' (reference '" << want.err << "'), in the row "
                    << rows[row].label << ": '" << reference::Show(rows[row].text.substr(0, 600))
                    << "'";
    }
  }
  scan::Use(active);
}

TEST(EnorDifferential, BytesBeforeWordsAtEveryPlaceOfARound) {
  static_assert(enor::kBlock % scan::kGroup == 0, "each row's group starts where a block's does");
  const TempDir dir;
  for (const std::string& mover : bounds::Movers()) {
    const std::size_t most = LoopOf(mover.size());
    // The loop's words: each length up to its bound, with a minus and without, and the bound
    // words in range that it takes, in rows in one file; those out of range in a file each.
    std::vector<std::function<std::string(std::size_t)>> words;
    std::vector<std::string> names;
    for (std::size_t n = 1; n <= most; ++n) {
      for (const bool neg : {false, true}) {
        if (neg && n == 1) continue;
        words.push_back([n, neg](std::size_t place) { return WordAt(n, place, neg); });
        names.push_back(std::to_string(n) + (neg ? " bytes with a minus" : " bytes"));
      }
    }
    std::vector<std::string> outside;
    for (const std::string& b : bounds::Words()) {
      if (most < 32 && b.size() > most) continue;
      if (!reference::Read(b, "").err.empty()) {
        outside.push_back(b);
        continue;
      }
      words.push_back([b](std::size_t) { return b; });
      names.push_back("'" + b + "'");
    }
    std::vector<Row> rows;
    for (std::size_t w = 0; w < words.size(); ++w) {
      const std::size_t n = words[w](1).size();
      for (const std::string& before : Befores(n, most, false)) {
        for (const std::size_t shift : {std::size_t{0}, std::size_t{1}}) {
          rows.push_back(
              MakeRow(mover, shift, before, words[w],
                      bounds::Cat({names[w], " after '", before, "', mover '", mover, "'"})));
        }
      }
    }
    ExpectRowsAsReference(rows, dir);
    // An out-of-range word, at one place of each row, among words of its length in range: a
    // minus before it must not bring it in range.
    for (const std::string& b : outside) {
      const std::vector<std::string> befores = Befores(b.size(), most, true);
      for (std::size_t i = 0; i < befores.size(); ++i) {
        const std::size_t at = 1 + i % 16;
        const std::size_t n = std::min<std::size_t>(b.size(), 32);
        const auto word = [&](std::size_t place) {
          return place == at ? b : WordAt(n, place, false);
        };
        const std::string label = bounds::Cat({"'", b, "' at ", std::to_string(at), " after '",
                                               befores[i], "', mover '", mover, "'"});
        ExpectRowsAsReference({MakeRow(mover, 0, befores[i], word, label)}, dir);
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Rounds of 16 words of 1 to 4 bytes, as the AVX-512 converter takes them while they span at
// most 128 bytes from 4 bytes before the first one's end: two 64-byte loads, the last 64 bytes
// only from a span of 65 on, and a byte permute from them into each word's lane of 4 bytes. Each
// row is 16 words of one kind, with the fewest blanks between them and `extra` more, split
// between the gaps before words 1 and 15: its spans run over every value from the kind's least
// to the bound and two past it; at each span, one row has all the extra blanks in the first gap,
// one in the last, and one for each split that puts a byte of a word at place 64, the first of
// the second load. The last byte of the span is always a word's. The kinds fill the bytes of a
// word's lane that are not its own with blanks, digits of the word before, or its sign (`-5 7`,
// `+5 7`). The same rows after a first word that moves each block's loop up, for the other
// converters' rounds, whose lanes hold the 4 or 16 bytes before a word's end.
TEST(EnorDifferential, RoundsOfShortWords) {
  static_assert(enor::kBlock % scan::kGroup == 0, "each row's group starts where a block's does");
  struct Kind {
    std::string name;
    std::function<std::string(std::size_t)> word;  // word i of the 16
  };
  const auto digit = [](std::size_t i) { return std::string(1, static_cast<char>('1' + i % 9)); };
  std::vector<Kind> kinds = {
      {"-5 7", [&](std::size_t i) { return i % 2 == 0 ? "-" + digit(i) : digit(i); }},
      {"+5 7", [&](std::size_t i) { return i % 2 == 0 ? "+" + digit(i) : digit(i); }},
      {"7 -5", [&](std::size_t i) { return i % 2 == 1 ? "-" + digit(i) : digit(i); }}};
  for (std::size_t n = 1; n <= 4; ++n) {
    kinds.push_back(
        {std::to_string(n) + " digits", [n](std::size_t i) { return WordAt(n, i, false); }});
    if (n > 1) {
      kinds.push_back({std::to_string(n) + " bytes with a minus",
                       [n](std::size_t i) { return WordAt(n, i, true); }});
    }
  }
  const TempDir dir;
  for (const std::string& mover : bounds::Movers()) {
    // The spans matter to the loop for up to 4 digits; for the others, blanks enough to move the
    // bytes before a word across a lane of 16.
    const bool shorts = LoopOf(mover.size()) == 4;
    std::vector<Row> rows;
    for (const Kind& kind : kinds) {
      std::vector<std::string> words;
      std::size_t least = 4;  // the span: from 4 bytes before the first word's end to the last's
      for (std::size_t i = 0; i < 16; ++i) {
        words.push_back(kind.word(i));
        if (i > 0) least += 1 + words[i].size();
      }
      const std::size_t most = shorts ? 130 : least + 16;
      for (std::size_t span = least; span <= most; ++span) {
        const std::size_t extra = span - least;
        for (std::size_t lead = 0; lead <= extra; ++lead) {
          Row r{"", "", 16};
          for (std::size_t i = 0; i < 16; ++i) {
            const std::size_t blanks = i == 1 ? lead : i == 15 ? extra - lead : 0;
            r.text += ' ' + std::string(blanks, ' ') + words[i];
          }
          // Place 64 from 4 bytes before the first word's end, one past the first load.
          const std::size_t at64 = 64 + 1 + words[0].size() - 4;
          const bool word64 = at64 < r.text.size() && r.text[at64] != ' ';
          if (lead != 0 && lead != extra && !word64) continue;
          if (rows.size() % (enor::kBlock / scan::kGroup) == 0) {  // a block's first row
            Row m{mover, "the mover '" + mover + "'", 1};
            m.text.resize(scan::kGroup - 1, ' ');
            rows.push_back({m.text + '\n', m.label, 1});
          }
          r.label =
              bounds::Cat({kind.name, ", span ", std::to_string(span), ", ", std::to_string(lead),
                           " more blanks before word 1 and ", std::to_string(extra - lead),
                           " before word 15, mover '", mover, "'"});
          r.text.resize(scan::kGroup - 1, ' ');
          r.text += '\n';
          rows.push_back(r);
        }
      }
    }
    ExpectRowsAsReference(rows, dir);
    if (::testing::Test::HasFailure()) return;
  }
}

// Groups as full of words as text makes them, so that the converters store the most values a
// group can give: one-digit words, each followed by one blank (a word in every two bytes) or a
// CR LF, or with a minus, from the file's first byte or its second, over several blocks; in
// UTF-8 and in UTF-16, whose blocks end elsewhere in the text.
TEST(EnorDifferential, GroupsFullOfWords) {
  struct Fill {
    const char* sign;
    const char* space;
  };
  const Fill kFills[] = {{"", " "}, {"", "\r\n"}, {"-", " "}};
  for (const Fill& fill : kFills) {
    for (const char* lead : {"", " "}) {
      std::string text = lead;
      std::size_t values = 0;
      for (; text.size() < 2 * enor::kBlock + scan::kGroup; ++values) {
        text += bounds::Cat(
            {fill.sign, std::string(1, static_cast<char>('0' + values % 10)), fill.space});
      }
      SCOPED_TRACE(::testing::Message() << "'" << fill.sign << "1" << reference::Show(fill.space)
                                        << "' after '" << lead << "'");
      ExpectWholeFileAsReference(text, values);
      const std::u16string units = Utf16FromUtf8(text).value();
      for (const Endian order : {Endian::kLittle, Endian::kBig}) {
        SCOPED_TRACE(NameOf(order));
        ExpectWholeFileAsReference(Utf16File(units, order), values);
      }
    }
  }
}

// A 64-byte chunk with exactly `edges` word edges, given whether the byte before it is in a word
// (`in`, which it then says of the chunk's last byte): bytes that change from word to
// whitespace and back, packed at the chunk's start or its end, and the rest the same as the byte
// before them. Bit i: byte i is in a word.
std::uint64_t ChunkWithEdges(std::size_t edges, bool at_end, bool& in) {
  std::uint64_t word = 0;
  const std::size_t from = at_end ? 64 - edges : 0;
  bool b = in;
  for (std::size_t i = 0; i < 64; ++i) {
    if (i >= from && i < from + edges) b = !b;
    if (b) word |= std::uint64_t{1} << i;
  }
  in = b;
  return word;
}

// Chunks with as many edges as the kernels' stores hold and one either side (16 and 48 offsets,
// in rounds of 4 or vectors of 16) and a chunk of 64, each after each, their changes packed at the
// start or the end of a chunk, so that words start, end and cross at a chunk's last byte; the
// first byte of each word of more than one byte a digit, a minus or a plus, and so is a word of one
// byte at a chunk's last byte: a sign there with a digit after it starts a word, and one alone is
// not an integer. Read through the enumerator, against the reference reader.
TEST(EnorDifferential, ChunksWithEdgesAtTheStoresBounds) {
  const std::size_t kCounts[] = {15, 16, 17, 47, 48, 49, 64};
  const TempDir dir;
  for (const std::size_t first : kCounts) {
    for (const std::size_t second : kCounts) {
      for (unsigned ends = 0; ends < 4; ++ends) {
        bool in = false;
        std::vector<bool> word;  // byte i is in a word; a third chunk of blanks ends them
        for (const std::size_t edges : {first, second}) {
          const std::uint64_t w = ChunkWithEdges(edges, ((ends >> word.size() / 64) & 1) != 0, in);
          for (std::size_t i = 0; i < 64; ++i) word.push_back(((w >> i) & 1) != 0);
        }
        word.resize(192, false);
        for (const char lead : {'0', '-', '+'}) {
          std::string text(word.size(), ' ');
          for (std::size_t i = 0; i < word.size(); ++i) {
            if (!word[i]) continue;
            const bool start = i == 0 || !word[i - 1];
            const bool alone = i + 1 == word.size() || !word[i + 1];
            text[i] = !start ? (alone ? '9' : '0') : (!alone || i % 64 == 63) ? lead : '7';
          }
          // Each chunk has the edges it should: the byte before the first is whitespace.
          for (std::size_t c = 0; c < 2; ++c) {
            std::size_t n = 0;
            for (std::size_t i = 64 * c; i < 64 * c + 64; ++i) {
              n += word[i] != (i > 0 && word[i - 1]) ? 1u : 0u;
            }
            ASSERT_EQ(n, c == 0 ? first : second);
          }
          SCOPED_TRACE(::testing::Message()
                       << first << " then " << second << " edges, '" << text << "'");
          const Walk w = EnumerateBytes(text, dir);
          const reference::Outcome r = reference::Read(text, "");
          EXPECT_EQ(w.values, r.values);
          EXPECT_EQ(w.err, r.err);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

}  // namespace

// Long words of leading zeros: the byte-at-a-time reader takes its runs of zeros, and of digits
// once a word is out of range, 8 and 32 bytes at a time past the bytes a message shows.
namespace {

std::string Zeros(std::size_t n) { return std::string(n, '0'); }

// Words that end their runs at and past the 40 bytes shown, longer than a group and than a
// block, valid or not: a sign, zeros, digits, then digits again or a byte that is not one.
const std::string kZeroWords[] = {
    Zeros(41) + "5",
    "+" + Zeros(100) + "1",
    "-" + Zeros(100),
    Zeros(scan::kGroup + 76) + "2147483647",
    "-" + Zeros(4000) + "2147483648",
    Zeros(enor::kBlock + 3) + "12",
    Zeros(100) + "2147483648",
    "-" + Zeros(70) + "2147483649",
    Zeros(60) + "1" + Zeros(100),
    Zeros(60) + "1" + Zeros(100) + "x",
    Zeros(60) + std::string(50, '9') + ":",
    Zeros(60) + std::string(50, '9') + "/5",
    Zeros(70) + "x" + Zeros(100),
    Zeros(45) + "-5",
    Zeros(47) + "\xff",
    Zeros(39) + "/",
};

// Each word across the first block edge, its part before the edge of each length that meets a
// bound (a round of 8 or 32 bytes, the bytes shown, the word's end), then whitespace of each
// kind, a value or the end of the file.
TEST(EnorLongZeros, WordsAcrossBlockEdge) {
  for (const std::string& word : kZeroWords) {
    std::vector<std::size_t> backs;
    for (const std::size_t b : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 40u, 41u, 42u, 49u, 73u, 74u}) {
      if (b <= word.size()) backs.push_back(b);
    }
    for (const std::size_t b : {2u, 1u, 0u})
      backs.push_back(std::min(word.size(), enor::kBlock) - b);
    for (const std::size_t back : backs) {
      std::string filler(enor::kBlock - back, ' ');
      for (std::size_t i = 0; i + 2 < filler.size(); i += 9) filler[i] = '7';
      for (const char* tail : {"", "\n", "\t5", "\r\n-5 "}) {
        SCOPED_TRACE(::testing::Message()
                     << "word '" << reference::Show(word) << "' of " << word.size()
                     << " bytes, back " << back << " tail '" << reference::Show(tail) << "'");
        ExpectSameAsReference(filler + word + tail);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// Valid words longer than a group, one a line, with every length of zeros over 32 bytes in turn,
// so that their runs end at each byte of a round, and again until the words cross two block edges
// at many places, whatever the sizes; in UTF-8 and in UTF-16, whose blocks end elsewhere.
TEST(EnorLongZeros, RunsEndingAtEachByteOfARound) {
  std::string text;
  std::size_t values = 0;
  while (text.size() <= 2 * enor::kBlock) {
    for (std::size_t n = scan::kGroup; n < scan::kGroup + 64; ++n) {
      for (const char* sign : {"", "-", "+"}) {
        text += sign + Zeros(n) + std::to_string(n * 7919) + "\n";
        text += sign + Zeros(n) + "\n";
        values += 2;
      }
    }
  }
  ExpectWholeFileAsReference(text, values);
  const std::u16string units = Utf16FromUtf8(text).value();
  for (const Endian order : {Endian::kLittle, Endian::kBig}) {
    SCOPED_TRACE(NameOf(order));
    ExpectWholeFileAsReference(Utf16File(units, order), values);
  }
}

// Each run, zeros while the value is 0 and digits once it is out of range, ended by a byte that
// is not a digit, with a round's bytes of the run after it: the run ends at that byte and no
// other. Every such byte, 0x80 and up included, at each place of an 8-byte round; and a few of
// them at each place of the zeros' rounds of 32 bytes and past them, past the bytes shown too.
// The runs start the word, as in a word within a group, or follow more than a group of it, as in
// a word that the kernels leave at once (where whitespace ends a valid word).
TEST(EnorLongZeros, RunsEndAtEachByteThatIsNotADigit) {
  std::string every;
  for (int b = 0; b < 256; ++b) {
    if (!bytes::IsDigit(static_cast<char>(b))) every += static_cast<char>(b);
  }
  const std::string some = " x\x80\xb5\xff";
  struct Run {
    std::string head;  // the word's bytes before the run's place
    char fill;
    std::size_t places;  // of the byte after the head: 0 to places - 1
    const std::string& bytes;
  };
  const std::size_t g = scan::kGroup;
  const Run kRuns[] = {{"", '0', 8, every},
                       {"", '0', 41, some},
                       {Zeros(g + 64), '0', 8, every},
                       {Zeros(g + 64), '0', 41, some},
                       {std::string(10, '9'), '9', 8, every},
                       {std::string(g + 10, '9'), '9', 8, every}};
  const TempDir dir;
  for (const Run& run : kRuns) {
    for (const char c : run.bytes) {
      for (std::size_t place = 0; place < run.places; ++place) {
        const std::string text = bounds::Cat(
            {run.head, std::string(place, run.fill), {&c, 1}, std::string(32, run.fill)});
        const reference::Outcome want = reference::Read(text, "");
        const Walk w = EnumerateBytes(text, dir);
        EXPECT_EQ(w.values, want.values);
        EXPECT_EQ(w.err, want.err) << "a run of " << run.head.size() + place << " bytes, then "
                                   << reference::Show({&c, 1});
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace
