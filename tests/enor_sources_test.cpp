// The enumerator's other ways in and out: a path, a caller's stream, text in memory, the values as
// a range, codes compared across categories of the same name, and what holds when an allocation
// throws.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>     // open
#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // read, write, close
#endif

#include <maxelem/enor.h>
#include <maxelem/values.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "failing_new.h"
#include "source.h"  // enor::kBlock
#include "temp_dir.h"
#include "utf16_text.h"

using maxelem::Enor;
using namespace std::string_literals;  // "...\0..."s, bytes with zeros

namespace {

static_assert(noexcept(std::declval<const Enor&>().Current()) && noexcept(
    std::declval<const Enor&>()
        .End()) && noexcept(std::declval<const Enor&>()
                                .Code()) && noexcept(std::declval<const Enor&>()
                                                         .Line()) && noexcept(std::
                                                                                  declval<
                                                                                      const Enor&>()
                                                                                      .Error()));
static_assert(std::ranges::input_range<maxelem::Values> && std::ranges::view<maxelem::Values>);
static_assert(std::ranges::input_range<maxelem::OwningValues> &&
              std::ranges::view<maxelem::OwningValues>);

// How a walk ended, for comparing two walks as a whole.
struct Walk {
  std::vector<int> values;
  std::string err;
  std::error_code code;
  std::uint64_t line = 0;
  bool operator==(const Walk&) const = default;
};
void PrintTo(const Walk& w, std::ostream* os) {
  *os << w.values.size() << " values, '" << w.err << "', line " << w.line;
}

Walk WalkOf(Enor&& e) {
  Walk w;
  for (e.First(); !e.End(); e.Next()) w.values.push_back(e.Current());
  w.err = e.Error();
  w.code = e.Code();
  w.line = e.Line();
  return w;
}

// A category of errc's name as another object that links the static library has, and one of
// another name.
class Named final : public std::error_category {
 public:
  explicit Named(const char* name) : name_(name) {}
  const char* name() const noexcept override { return name_; }
  std::string message(int) const override { return "other"; }

 private:
  const char* name_;
};

TEST(EnorCodes, CompareByCategoryNameAndValue) {
  const Named other_object("maxelem");
  const Named other_library("other");
  const std::error_code bad = maxelem::make_error_code(maxelem::errc::not_an_integer);
  const std::error_code range = maxelem::make_error_code(maxelem::errc::out_of_range);
  struct Case {
    std::error_code code;
    maxelem::errc cond;
    bool same;
  };
  const Case cases[] = {
      {bad, maxelem::errc::not_an_integer, true},
      {bad, maxelem::errc::out_of_range, false},
      {{1, other_object}, maxelem::errc::not_an_integer, true},
      {{2, other_object}, maxelem::errc::out_of_range, true},
      {{2, other_object}, maxelem::errc::not_an_integer, false},
      {{1, other_library}, maxelem::errc::not_an_integer, false},
      {{1, std::generic_category()}, maxelem::errc::not_an_integer, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code.category().name()) + " " + std::to_string(c.code.value()));
    EXPECT_EQ(c.code == c.cond, c.same);
    EXPECT_EQ(c.code != c.cond, !c.same);
  }
  // A code of this object's category against the conditions of another's.
  EXPECT_EQ(bad, std::error_condition(1, other_object));
  EXPECT_NE(bad, std::error_condition(2, other_object));
  EXPECT_NE(bad, std::error_condition(1, other_library));
  // The standard's conditions, and the program's messages.
  EXPECT_EQ(bad, std::errc::invalid_argument);
  EXPECT_NE(bad, std::errc::result_out_of_range);
  EXPECT_EQ(range, std::errc::result_out_of_range);
  EXPECT_NE(range, std::errc::invalid_argument);
  EXPECT_EQ(bad.message(), "not an integer");
  EXPECT_EQ(range.default_error_condition(), std::errc::result_out_of_range);
}

// A name outside ASCII, as a path: opened on every system (wide on Windows), and shown in
// messages in UTF-8, escaped.
TEST(EnorPath, NameOutsideAscii) {
  const TempDir dir;
  const std::filesystem::path file = dir.path() / std::filesystem::path(u8"日本 é.txt");
  {
    std::ofstream out(file, std::ios::binary);
    out << "4 -2\n7x\n";
  }
  const auto shown = [](const std::filesystem::path& p) {
    std::string s;
    for (const char8_t c : p.u8string()) {
      const auto b = static_cast<unsigned char>(c);
      static constexpr char kHex[] = "0123456789abcdef";
      s += b >= 0x20 && b < 0x7F ? std::string(1, static_cast<char>(b))
                                 : std::string{'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
    }
    return s;
  };
  EXPECT_EQ(WalkOf(Enor(file)), (Walk{{4, -2},
                                      shown(file) + ":2: not an integer: '7x'",
                                      maxelem::make_error_code(maxelem::errc::not_an_integer),
                                      2}));
  const std::filesystem::path missing = dir.path() / std::filesystem::path(u8"無い.txt");
  Enor e(missing);
  EXPECT_EQ(e.Code(), std::errc::no_such_file_or_directory);  // before First, as for any name
  const Walk w = WalkOf(std::move(e));
  EXPECT_EQ(w.err.rfind(shown(missing) + ": cannot open file", 0), 0u) << w.err;
}

// A stream, and the text in memory, give what the same bytes in a file give: values, messages,
// codes and lines, UTF-16 and block edges included. The text in memory is in a buffer of its own
// size, so that a read past it is one past an allocation's end.
TEST(EnorWaysIn, AsAFile) {
  const TempDir dir;
  std::string many;
  for (int i = 0; many.size() < 3 * maxelem::enor::kBlock; ++i) {
    many += std::to_string(i * 7919 - 300000) + (i % 13 == 0 ? "\r\n" : " ");
  }
  const std::string inputs[] = {
      "",
      "1 2\n3\n",
      "\xef\xbb\xbf-5 +6",
      "\xff\xfe"
      "1\0\n\0"
      "2\0\n\0\n\0-\0"
      "9\0x\0"s,
      many,
      many + "\n\n99999999999 1",
      std::string(maxelem::enor::kBlock - 2, ' ') + "12345 x" + std::string(50, 'y'),
  };
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(bytes.substr(0, 20));
    const auto file = dir.Write("in.txt", bytes);
    std::istringstream text(bytes);
    std::ifstream opened(file, std::ios::binary);
    const std::vector<char> memory(bytes.begin(), bytes.end());
    const Walk want = WalkOf(Enor(file.string()));
    EXPECT_EQ(WalkOf(Enor(text, file.string())), want);
    EXPECT_EQ(WalkOf(Enor(opened, file.string())), want);
    EXPECT_EQ(WalkOf(Enor(std::string_view(memory.data(), memory.size()), file.string())), want);
  }
}

// Text in memory is read in place: the view's own bytes and nothing after them, whatever its
// buffer holds next, with no copy of it (what the walk allocates stays far below a block), and
// "memory" for messages unless named.
TEST(EnorMemory, InPlaceAndNamed) {
  const std::string buffer = "12 34 5x";
  EXPECT_EQ(WalkOf(Enor(std::string_view(buffer).substr(0, 4))), (Walk{{12, 3}, "", {}, 0}));
  EXPECT_EQ(WalkOf(Enor(std::string_view(buffer))),
            (Walk{{12, 34},
                  "memory:1: not an integer: '5x'",
                  maxelem::make_error_code(maxelem::errc::not_an_integer),
                  1}));
  EXPECT_EQ(WalkOf(Enor(std::string_view(), "none")), Walk{});

  std::string big;
  for (int i = 0; big.size() < 16 * maxelem::enor::kBlock; ++i) big += std::to_string(i) + "\n";
  g_bytes = 0;
  Enor e{std::string_view(big)};
  int last = -1;
  bool each = true;  // each value one more than the one before
  for (e.First(); !e.End(); e.Next()) {
    each = each && e.Current() == last + 1;
    last = e.Current();
  }
  EXPECT_LT(g_bytes, maxelem::enor::kBlock / 4);
  EXPECT_TRUE(each);
  EXPECT_EQ(std::to_string(last) + "\n", big.substr(big.rfind('\n', big.size() - 2) + 1));
  EXPECT_TRUE(e.Error().empty());
}

// A stream is read from where it is: a mark is taken there, and lines count from there. One that
// has failed before is a read error, not an empty enumeration.
TEST(EnorStream, WhereItIsAndHowItIs) {
  std::istringstream after(
      "header line\n\xef\xbb\xbf"
      "5 6\n\n7z");
  std::string header;
  std::getline(after, header);
  EXPECT_EQ(WalkOf(Enor(after, "-")), (Walk{{5, 6},
                                            "-:3: not an integer: '7z'",
                                            maxelem::make_error_code(maxelem::errc::not_an_integer),
                                            3}));

  std::istringstream failed("1 2");
  failed.setstate(std::ios::failbit);
  Enor e(failed);
  EXPECT_EQ(e.Code(), std::errc::io_error);
  EXPECT_EQ(WalkOf(std::move(e)),
            (Walk{{}, "stream: read error", std::make_error_code(std::errc::io_error), 0}));

  // At its end already: nothing more, cleanly.
  std::istringstream done("8");
  int eight = 0;
  done >> eight;
  EXPECT_TRUE(done.eof());
  EXPECT_EQ(WalkOf(Enor(done)), Walk{});

  // Made to throw on its states: read by them all the same, to its end.
  std::istringstream throwing("1 2 3");
  throwing.exceptions(std::ios::failbit | std::ios::badbit | std::ios::eofbit);
  EXPECT_EQ(WalkOf(Enor(throwing)), (Walk{{1, 2, 3}, "", {}, 0}));
}

// A buffer that gives `text` and then fails, as a pipe or a decompressor may, setting no error
// number: by returning the end, or by throwing.
class Failing final : public std::streambuf {
 public:
  Failing(std::string text, bool throws) : text_(std::move(text)), throws_(throws) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override {
    if (throws_) throw std::runtime_error("the source broke");
    return traits_type::eof();
  }
  std::streamsize xsgetn(char* s, std::streamsize n) override {
    const std::streamsize got = std::min<std::streamsize>(n, egptr() - gptr());
    std::copy(gptr(), gptr() + got, s);
    gbump(static_cast<int>(got));
    if (got < n) underflow();
    return got;
  }

 private:
  std::string text_;
  bool throws_;
};

TEST(EnorStream, FailsWithoutAnErrorNumber) {
  const std::string text = "1 2\n3 " + std::string(maxelem::enor::kBlock, ' ') + "4";
  // A buffer's exception, which the stream catches: a read error, the values before it given.
  Failing caught(text, true);
  std::istream in(&caught);
  const Walk w = WalkOf(Enor(in, "pipe"));
  EXPECT_EQ(w, (Walk{{1, 2, 3}, "pipe: read error", std::make_error_code(std::errc::io_error), 0}));

  // The same exception, rethrown by a stream made to: it reaches the caller, and the enumerator
  // has ended with a read error.
  Failing thrown(text, true);
  std::istream rethrows(&thrown);
  rethrows.exceptions(std::ios::badbit);
  Enor e(rethrows, "pipe");
  std::vector<int> got;
  EXPECT_THROW(
      {
        for (e.First(); !e.End(); e.Next()) got.push_back(e.Current());
      },
      std::runtime_error);
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(e.End());
  EXPECT_EQ(e.Current(), 3);
  EXPECT_EQ(e.Code(), std::errc::io_error);
  EXPECT_EQ(e.Error(), "pipe: read error");
  e.Next();
  EXPECT_TRUE(e.End());
  EXPECT_EQ(e.Current(), 3);
}

#ifndef _WIN32
// A buffer over a file descriptor that reads a byte per underflow and says nothing of what has
// arrived, as std::cin's synced with C's stdio.
class ByteAtATime final : public std::streambuf {
 public:
  explicit ByteAtATime(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    if (::read(fd_, &c_, 1) != 1) return traits_type::eof();
    setg(&c_, &c_, &c_ + 1);
    return traits_type::to_int_type(c_);
  }

 private:
  int fd_;
  char c_ = 0;
};

// From a pipe, each value comes out as soon as the whitespace after it has arrived: the writer
// writes on only once the reader has had the values written so far (or after 20 s, too late),
// and pauses inside a byte-order mark and inside a word. From a std::ifstream of the pipe and from
// a buffer that says nothing.
TEST(EnorStream, PipeValuesAsTheyArrive) {
  const TempDir dir;
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Chunk {
    const char* bytes;
    int values;  // the reader has these many values before the next chunk is written
  };
  const Chunk kChunks[] = {{"\xef\xbb", 0},
                           {"\xbf"
                            "1 2 3\n",
                            3},
                           {"4", 3},
                           {"4 5\n", 5},
                           {"6", 5}};
  for (const bool buffer_says_nothing : {false, true}) {
    SCOPED_TRACE(buffer_says_nothing ? "a byte at a time" : "std::ifstream");
    std::mutex m;
    std::condition_variable seen_more;
    int seen = 0;
    bool late = false;
    std::thread writer([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      for (const Chunk& p : kChunks) {
        const std::string_view bytes(p.bytes);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        std::unique_lock<std::mutex> lock(m);
        if (!seen_more.wait_for(lock, std::chrono::seconds(20), [&] { return seen >= p.values; })) {
          late = true;
        }
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      ::close(fd);
    });
    std::vector<int> got;
    std::string err;
    {
      std::ifstream file;
      int fd = -1;
      std::optional<ByteAtATime> buf;
      std::optional<std::istream> bytes;
      if (buffer_says_nothing) {
        fd = ::open(fifo.c_str(), O_RDONLY);
        bytes.emplace(&buf.emplace(fd));
      } else {
        file.open(fifo, std::ios::binary);
      }
      Enor e(buffer_says_nothing ? *bytes : file, "pipe");
      for (e.First(); !e.End(); e.Next()) {
        got.push_back(e.Current());
        const std::lock_guard<std::mutex> lock(m);
        ++seen;
        seen_more.notify_one();
      }
      err = e.Error();
      if (fd >= 0) ::close(fd);
    }
    writer.join();
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 44, 5, 6}));
    EXPECT_EQ(err, "");
    EXPECT_FALSE(late);
  }
}
#endif

// The values as a view: a range-for, algorithms and views over it, which start the walk; how it
// ended is the enumerator's to say.
TEST(EnorValues, RangeForAlgorithmsAndViews) {
  const std::string text = "5 -3 12 8\n7 40 2 x";
  std::istringstream a(text);
  Enor e(a);
  std::vector<int> all;
  for (const int v : maxelem::values(e)) all.push_back(v);
  EXPECT_EQ(all, (std::vector<int>{5, -3, 12, 8, 7, 40, 2}));
  EXPECT_EQ(e.Line(), 2u);
  EXPECT_EQ(e.Code(), maxelem::errc::not_an_integer);

  std::istringstream b(text);
  Enor most(b);
  EXPECT_EQ(std::ranges::max(maxelem::values(most)), 40);
  EXPECT_TRUE(most.End());

  // Clang 14 compiles no views::filter or views::take over any range with libstdc++ 12, a
  // vector's included.
#if !defined(__clang__) || __clang_major__ >= 15 || !defined(__GLIBCXX__)
  std::istringstream c(text);
  Enor some(c);
  std::vector<int> even;
  for (const int v : maxelem::values(some) | std::views::filter([](int v) { return v % 2 == 0; }) |
                         std::views::take(3)) {
    even.push_back(v);
  }
  EXPECT_EQ(even, (std::vector<int>{12, 8, 40}));
  EXPECT_FALSE(some.End());  // take stopped before the end
#endif

  // The iterator as an input iterator: either increment is Next, * is Current after each, and
  // it meets the sentinel once the enumeration ended, and not before. The postfix form is the one
  // under test, so cppcheck's advice to prefer the prefix one is waived for it.
  static_assert(std::input_iterator<maxelem::Values::iterator> &&
                std::sentinel_for<std::default_sentinel_t, maxelem::Values::iterator>);
  std::istringstream d("4 9 -1 6");
  Enor steps(d);
  auto view = maxelem::values(steps);
  auto it = view.begin();
  EXPECT_EQ(*it, 4);
  it++;  // cppcheck-suppress postfixOperator
  EXPECT_EQ(*it, 9);
  EXPECT_EQ(&++it, &it);
  EXPECT_EQ(*it, -1);
  EXPECT_FALSE(it == std::default_sentinel);
  EXPECT_TRUE(it != view.end());
  it++;  // cppcheck-suppress postfixOperator
  EXPECT_EQ(*it, 6);
  EXPECT_FALSE(std::default_sentinel == it);
  it++;  // cppcheck-suppress postfixOperator
  EXPECT_TRUE(it == std::default_sentinel);
  EXPECT_TRUE(std::default_sentinel == it);
  EXPECT_FALSE(it != view.end());
  EXPECT_EQ(*it, 6);  // Current stays once ended

  // An enumeration with no value: an empty range.
  std::istringstream none(" \n");
  Enor empty(none);
  EXPECT_EQ(std::ranges::distance(maxelem::values(empty)), 0);
  EXPECT_TRUE(empty.End());
}

// A view that owns its enumerator, given by value: made in a function and returned, walked, and
// asked how the walk ended; a caller's stream may go once the walk has ended.
maxelem::OwningValues ValuesOf(const std::string& text) {
  return maxelem::values(Enor(std::string_view(text), "text"));
}

TEST(EnorValues, OwningTheEnumerator) {
  const std::string text = "5 -3 12\n8 y";
  auto owned = ValuesOf(text);
  std::vector<int> all;
  for (const int v : owned) all.push_back(v);
  EXPECT_EQ(all, (std::vector<int>{5, -3, 12, 8}));
  EXPECT_EQ(owned.base().Error(), "text:2: not an integer: 'y'");

  auto stream = std::make_unique<std::istringstream>("4 9 1");
  Enor e(*stream);
  auto moved = maxelem::values(std::move(e));
  EXPECT_TRUE(e.End());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
  EXPECT_EQ(std::ranges::max(moved), 9);
  stream.reset();
  const Enor done = std::move(moved).base();
  EXPECT_TRUE(done.End());
  EXPECT_FALSE(done.Code());
  EXPECT_EQ(done.Current(), 1);

  EXPECT_EQ(std::ranges::distance(maxelem::values(Enor())), 0);
}

// An allocation that fails anywhere in a walk: the enumerator has ended, gives no value after
// it, says that it failed, and says the same after further reads; where the failure came while
// a bad word was being reported, with that word's code, line and message. Small files and files
// read in several reads, in UTF-8 and in both orders of UTF-16.
TEST(EnorThrow, AllocationFailsAtEachStep) {
  const TempDir dir;
  std::string many;  // more than a read of text, in either encoding
  for (int i = 0; many.size() < maxelem::enor::kBlock + maxelem::enor::kBlock / 4; ++i) {
    many += std::to_string(i * 7919 - 300000) + (i % 11 == 0 ? "\n" : " ");
  }
  many += "\n12abc 5\n";
  const std::u16string many16 = Utf16FromUtf8(many).value();
  const std::string inputs[] = {
      "1 2\n12abc 5\n",
      "1\n" + std::string(100, '7') + " 5",
      "\xff\xfe"
      "1\0 \0"
      "x\0"s,
      many,
      Utf16File(many16, Endian::kLittle),
      Utf16File(many16, Endian::kBig),
  };
  // Walks e with allocations failing from the n-th on, counting them; the values go to room
  // made before. Returns whether an allocation failed.
  const auto run = [](Enor& e, long n, std::vector<int>& got, std::size_t room) {
    got.reserve(room);
    g_made = 0;
    g_left = n;
    bool threw = false;
    try {
      for (e.First(); !e.End(); e.Next()) got.push_back(e.Current());
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    g_left = -1;
    return threw;
  };
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE("input " + std::to_string(&bytes - inputs + 1) + ", " +
                 std::to_string(bytes.size()) + " bytes");
    const auto file = dir.Write("in.txt", bytes);
    const Walk want = WalkOf(Enor(file.string()));
    ASSERT_EQ(want.code.category(), maxelem::category());  // each file ends at a bad word
    const std::size_t room = want.values.size() + 1;
    long made = 0;
    {
      Enor e(file.string());
      std::vector<int> got;
      ASSERT_FALSE(run(e, 1L << 30, got, room));
      made = g_made;
      EXPECT_EQ(got, want.values);
    }
    ASSERT_GT(made, 0);  // a bad word's message is built
    for (long n = 0; n < made; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n + 1) + " of " + std::to_string(made));
      Enor e(file.string());
      std::vector<int> got;
      ASSERT_TRUE(run(e, n, got, room));
      EXPECT_TRUE(e.End());
      ASSERT_LE(got.size(), want.values.size());
      EXPECT_TRUE(std::equal(got.begin(), got.end(), want.values.begin()));
      const Walk ended{{}, e.Error(), e.Code(), e.Line()};
      const int current = e.Current();
      // Further reads find nothing more and change nothing of how it ended.
      for (int again = 0; again < 2; ++again) {
        e.Next();
        EXPECT_TRUE(e.End());
        EXPECT_EQ(e.Current(), current);
        EXPECT_EQ((Walk{{}, e.Error(), e.Code(), e.Line()}), ended);
      }
      EXPECT_TRUE(e.Code());
      // Each file has values before its bad word: a failure once they are all out is the word's,
      // reported with its code, line and message (in full, or as far as memory allowed); one
      // before them (the block or UTF-16's buffer) is memory's.
      const std::string& err = e.Error();
      if (got.size() == want.values.size()) {
        EXPECT_EQ(e.Code(), want.code) << e.Code().message();
        EXPECT_EQ(e.Line(), want.line);
        const std::string word = ": " + want.code.message();
        EXPECT_TRUE(err == want.err || err == want.code.message() ||
                    (want.err.starts_with(err) && err.ends_with(word)))
            << err;
      } else {
        EXPECT_EQ(e.Code(), std::errc::not_enough_memory) << e.Code().message();
        EXPECT_EQ(e.Line(), 0u);
        EXPECT_TRUE(err.ends_with("out of memory")) << err;
      }
    }
  }
}

}  // namespace
