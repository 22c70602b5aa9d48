// Blocks on its own: the text it hands out for marks, UTF-16 and plain bytes at every block size
// near the input's, the slack around each text, the end, and read failures.
#include "blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "reference.h"
#include "scan.h"
#include "temp_dir.h"
#include "utf16_text.h"

using namespace maxelem;  // the library's names, as these tests use them

namespace {

struct Walk {
  std::string text;   // all the texts, one after the other
  std::size_t reads;  // the texts handed out
  bool failed;
  int errnum;
  std::string slack;  // the bytes around each text, whatever they hold
};

// Reads `in` to its end or to a failure. Copies the slack around each text too, so that the
// sanitizers catch a text without it. At the end, a further Read must find the end again.
Walk ReadAll(std::istream& in, std::size_t block, Blocks::Mode mode = Blocks::Mode::kWhole) {
  Blocks b(block, mode, scan::Active().ascii);
  Walk w{};
  for (;;) {
    const std::span<const char> t = b.Read(in);
    if (t.empty()) break;
    w.text.append(t.data(), t.size());
    ++w.reads;
    w.slack.append(t.data() - Blocks::kFront, Blocks::kFront);
    w.slack.append(t.data() + t.size(), Blocks::kBack);
  }
  w.failed = b.Failed();
  w.errnum = b.Errno();
  if (!w.failed) {
    EXPECT_TRUE(b.Read(in).empty());
    EXPECT_FALSE(b.Failed());
  }
  return w;
}

struct Case {
  std::string name;
  std::string bytes;
  std::string text;  // what Blocks hands out, in UTF-8
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << ", bytes '" << reference::Show(c.bytes) << "'";
}

const std::string kMark8 = "\xEF\xBB\xBF";
const std::string kReplacement = "\xEF\xBF\xBD";

std::vector<Case> Cases() {
  std::vector<Case> rows = {
      {"empty", "", ""},
      {"plain", "12 -3\r\n0123456789 abcdefghijk\n", "12 -3\r\n0123456789 abcdefghijk\n"},
      {"utf8_mark_skipped", kMark8 + "-42\n", "-42\n"},
      {"utf8_mark_only", kMark8, ""},
      {"second_utf8_mark_kept", kMark8 + kMark8 + "1", kMark8 + "1"},
      {"utf8_mark_later_kept", "1 " + kMark8, "1 " + kMark8},
      {"cut_utf8_mark_kept", "\xEF\xBB", "\xEF\xBB"},
      {"cut_utf8_mark_before_text_kept", "\xEF\xBB\x31", "\xEF\xBB\x31"},
      {"lone_ff_kept", "\xFF", "\xFF"},
      {"utf16_mark_later_kept", "1 \xFF\xFE 2", "1 \xFF\xFE 2"},
      {"utf16_mark_after_utf8_mark_kept", kMark8 + "\xFE\xFF", "\xFE\xFF"},
      {"utf16_mark_only_le", "\xFF\xFE", ""},
      {"utf16_mark_only_be", "\xFE\xFF", ""},
      {"utf16_odd_byte_alone", "\xFF\xFE\x37", kReplacement},
  };
  // UTF-16 text after its mark, in both byte orders: its code units, pairs and odd bytes cut at
  // every place. (Utf16File would do, but GCC 12 for i686 warns wrongly of an overlapping copy in
  // it here.)
  struct Text {
    const char* name;
    std::u16string units;
    std::string tail;  // an odd byte
    std::string text;
  };
  std::string ideographic_spaces;  // U+3000, each 2 bytes in UTF-16 and 3 in UTF-8
  for (int i = 0; i < 20; ++i) ideographic_spaces += "\xE3\x80\x80";
  const Text kTexts[] = {
      {"ascii", u"1\r\n2 -3\n0123456789 abcdefghijk", "", "1\r\n2 -3\n0123456789 abcdefghijk"},
      {"second_mark_kept", u"\uFEFF1", "", kMark8 + "1"},
      {"three_byte_forms", u"7" + std::u16string(20, u'\u3000') + u"8", "",
       "7" + ideographic_spaces + "8"},
      {"surrogate_pair",
       u"1\xD83D\xDE00"
       u"2",
       "",
       "1\xF0\x9F\x98\x80"
       "2"},
      {"high_surrogate_at_the_end", u"1 \xDBFF", "", "1 " + kReplacement},
      {"final_odd_byte", u"5 6", "7", "5 6" + kReplacement},
      {"high_surrogate_then_odd_byte", u"1 \xD800", "x", "1 " + kReplacement + kReplacement},
  };
  for (const Endian order : {Endian::kLittle, Endian::kBig}) {
    for (const Text& t : kTexts) {
      rows.push_back({std::string("utf16_") + t.name + "_" + NameOf(order),
                      Utf16Bytes(u"\uFEFF" + t.units, order) + t.tail, t.text});
    }
  }
  return rows;
}

class BlocksCase : public ::testing::TestWithParam<Case> {};

// Every block size from the smallest to one that holds all the bytes: the texts put together are
// the same, and none is empty before the end.
TEST_P(BlocksCase, HandsOutTheTextAtAnyBlockSize) {
  const Case& c = GetParam();
  for (std::size_t block = Blocks::kLeast; block <= c.bytes.size() + 1; ++block) {
    SCOPED_TRACE("block " + std::to_string(block));
    std::istringstream in(c.bytes);
    const Walk w = ReadAll(in, block);
    EXPECT_FALSE(w.failed);
    ASSERT_EQ(w.text, c.text);
  }
}

// A buffer that serves its bytes a few at a time, `step` to each underflow, and says nothing of
// what has arrived (showmanyc, 0), as a pipe's may: 1 as std::cin's synced with C's stdio.
class Trickle final : public std::streambuf {
 public:
  Trickle(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {
    setg(bytes_.data(), bytes_.data(), bytes_.data());
  }

 protected:
  int_type underflow() override {
    if (egptr() == bytes_.data() + bytes_.size()) return traits_type::eof();
    const std::size_t left = static_cast<std::size_t>(bytes_.data() + bytes_.size() - egptr());
    setg(egptr(), egptr(), egptr() + std::min(left, step_));
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string bytes_;
  std::size_t step_;
};

// Reading what has arrived hands out the same text, from a buffer that holds a whole block, a few
// bytes, or one at a time.
TEST_P(BlocksCase, HandsOutTheSameTextAsItArrives) {
  const Case& c = GetParam();
  for (const std::size_t block : {Blocks::kLeast, std::size_t{4}, std::size_t{64}}) {
    for (const std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      SCOPED_TRACE("block " + std::to_string(block) + ", " + std::to_string(step) + " a time");
      Trickle buf(c.bytes, step);
      std::istream in(&buf);
      EXPECT_EQ(ReadAll(in, block, Blocks::Mode::kArrived).text, c.text);
    }
    std::istringstream in(c.bytes);
    EXPECT_EQ(ReadAll(in, block, Blocks::Mode::kArrived).text, c.text);
  }
}

// From a buffer that says nothing of what has arrived, each text ends at the whitespace after a
// word, or where the buffer's bytes end: no word waits for bytes that may not come yet. In UTF-16,
// the code unit of the whitespace is whole.
TEST(Blocks, ArrivedTextsEndAfterEachWord) {
  struct Row {
    std::string bytes;
    std::size_t step;
    std::vector<std::string> texts;
  };
  const Row kRows[] = {
      {"12  345\n6", 1, {"12 ", " 345\n", "6"}},
      {"  \n12 3", 1, {"  \n12 ", "3"}},
      {"12  345\n6", 4, {"12  ", "345\n", "6"}},
      {kMark8 + "7 8", 1, {"7 ", "8"}},
      {Utf16Bytes(u"\uFEFF7 8", Endian::kLittle), 1, {"7 ", "8"}},
      {Utf16Bytes(u"\uFEFF7 8", Endian::kBig), 1, {"7 ", "8"}},
      {Utf16Bytes(u"\uFEFF7 8", Endian::kLittle), 3, {"7 ", "8"}},
      {"1 23 4", 3, {"1 2", "3 4"}},
  };
  for (const Row& r : kRows) {
    SCOPED_TRACE(reference::Show(r.bytes) + ", " + std::to_string(r.step) + " a time");
    Trickle buf(r.bytes, r.step);
    std::istream in(&buf);
    Blocks b(64, Blocks::Mode::kArrived, scan::Active().ascii);
    std::vector<std::string> texts;
    for (std::span<const char> t = b.Read(in); !t.empty(); t = b.Read(in)) {
      texts.emplace_back(t.data(), t.size());
    }
    EXPECT_EQ(texts, r.texts);
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, BlocksCase, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return p.param.name; });

// A stream buffer that serves `bytes` and then fails, as a disk would: errno set, and an
// exception, which the stream's read turns into badbit.
class Failing : public std::streambuf {
 public:
  explicit Failing(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  int_type underflow() override {
    errno = EIO;
    throw std::runtime_error("the disk failed");
  }

 private:
  std::string bytes_;
};

// The blocks read whole before the failure are handed out, then the failure, with the system's
// error number; the bytes of the failed read are not. In UTF-8 and UTF-16, at the start and later.
TEST(Blocks, ReadFailureAfterTheBlocksBefore) {
  const std::size_t block = 8;
  struct Stream {
    std::string bytes;
    bool utf16;
  };
  const Stream kStreams[] = {{"1 22 333 4444 55555", false},
                             {Utf16Bytes(u"\uFEFF1 22 333 4444", Endian::kLittle), true}};
  for (const Stream& s : kStreams) {
    for (std::size_t good = 0; good < s.bytes.size(); ++good) {
      SCOPED_TRACE(reference::Show(s.bytes) + ", failing after " + std::to_string(good));
      Failing buf(s.bytes.substr(0, good));
      std::istream in(&buf);
      const Walk w = ReadAll(in, block);
      EXPECT_TRUE(w.failed);
      EXPECT_EQ(w.errnum, EIO);
      // The whole blocks before the failure, after the UTF-16 mark: whole code units here.
      const std::string before = s.bytes.substr(0, good / block * block);
      if (!s.utf16) {
        EXPECT_EQ(w.text, before);
      } else if (!before.empty()) {
        EXPECT_EQ(w.text, reference::Utf8FromUtf16(before.substr(2), false));
      } else {
        EXPECT_EQ(w.text, "");
      }
    }
  }
}

#ifndef _WIN32
// A directory opens as a file here, and its read fails with the system's reason.
TEST(Blocks, DirectoryFailsWithItsReason) {
  TempDir dir;
  std::ifstream in(dir.path(), std::ios::binary);
  ASSERT_TRUE(in.is_open());
  const Walk w = ReadAll(in, 64);
  EXPECT_TRUE(w.failed);
  EXPECT_EQ(w.errnum, EISDIR);
  EXPECT_EQ(w.reads, 0u);
}
#endif

}  // namespace
