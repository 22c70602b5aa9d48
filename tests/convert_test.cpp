// The converters that turn found words into values: each against a plain reading of its rule,
// with the exact count it converts, since the enumerator would hide a converter that stops too
// early (the byte-at-a-time reader then gives the same values, only slower).
#include "convert.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bounds.h"
#include "scan.h"

using namespace maxelem;  // the library's names, as these tests use them

namespace {

// Words with the slack before them that the converters may read, and their edges.
constexpr std::size_t kSlack = convert::kReadBefore;

struct Text {
  std::string bytes;
  std::vector<std::uint32_t> edges;
  const char* Start() const { return bytes.data() + kSlack; }
};

Text Join(const std::vector<std::string>& words, char fill) {
  Text t;
  t.bytes.assign(kSlack, fill);
  for (const std::string& w : words) {
    const auto at = static_cast<std::uint32_t>(t.bytes.size() - kSlack);
    t.bytes += w;
    t.edges.push_back(at);
    t.edges.push_back(at + static_cast<std::uint32_t>(w.size()));
    t.bytes += ' ';
  }
  return t;
}

// The rule read plainly: the value of a word that is an int, whatever its leading zeros.
std::optional<int> Value(const std::string& w) {
  std::int64_t v = 0;
  for (const char c : w) {
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    if (v > std::int64_t{1} << 31) return std::nullopt;
  }
  if (w[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int>(v);
}

std::vector<int> Expected(const std::vector<std::string>& words) {
  std::vector<int> out;
  for (const std::string& w : words) {
    const std::optional<int> v = Value(w);
    if (!v) break;
    out.push_back(*v);
  }
  return out;
}

// What each implementation's converter gives for the words, handed over in slices of `slice` words
// as the enumerator hands over its groups, with its note kept from one to the next.
void ExpectAllConverters(const std::vector<std::string>& words, std::size_t slice) {
  const std::vector<int> want = Expected(words);
  for (const char fill : {'9', ' '}) {  // the bytes before the first word must not count
    const Text t = Join(words, fill);
    for (const scan::Implementation& impl : scan::Available()) {
      std::vector<int> got(words.size());
      unsigned loop = 0;
      std::size_t done = 0;
      while (done < words.size()) {
        const std::size_t n = std::min(slice, words.size() - done);
        const std::size_t c =
            impl.convert(t.Start(), t.edges.data() + 2 * done, n, got.data() + done, loop);
        done += c;
        if (c != n) break;
      }
      got.resize(done);
      ASSERT_EQ(got, want) << impl.name << ", slices of " << slice << ", first word '" << words[0]
                           << "'";
    }
  }
}

TEST(Convert, Words) {
  const std::vector<std::vector<std::string>> rows = {
      {"2147483647", "-2147483648", "2147483648", "1"},  // stops at the first out of range
      {"-2147483649"},
      {"0", "-0", "+0", "-00", "+7", "-7"},
      {"0000000000000001", "-000000000000001", "+000002147483647", "00000000000000001"},
      {"-0000000000000001", "+0000000000000000000000002147483647",
       bounds::Cat({"-", std::string(900, '0')})},
      {"9999999999999999"},   // 16 digits, out of range
      {"10000000000000000"},  // 17 digits, out of range by its first
      {bounds::Cat({"-", std::string(40, '0'), "2147483649"})},
      {"4444", "55555", "88888888", "999999999", "1000000000", "1", "22"},  // longer, then short
      {"1", "22", "333", "4444", "-55555", "+666666", "7777777", "-88888888", "999999999",
       "-1000000000"},
  };
  for (const auto& words : rows) {
    for (const std::size_t slice : {std::size_t{1}, std::size_t{3}, words.size()}) {
      ExpectAllConverters(words, slice);
    }
  }
}

// Each word at a bound of a converter's loop at each place of the first rounds of four or eight,
// after one word that takes a round of a wider loop, and after words enough to make that loop the
// block's: a loop that takes one byte too many or a value one past the range gives other values
// than the rule, or more of them.
TEST(Convert, BoundsAtEveryPlaceOfARound) {
  const std::vector<std::string> movers = bounds::Movers();
  const std::vector<std::string> words = bounds::Words();
  for (const std::size_t lead : {std::size_t{1}, std::size_t{20}}) {
    for (const std::string& mover : movers) {
      for (const std::string& bound : words) {
        for (std::size_t place = 1; place <= bounds::kPlaces; ++place) {
          const std::vector<std::string> row = bounds::Row(mover, bound, place, lead);
          ExpectAllConverters(row, row.size());
        }
      }
    }
  }
}

// Random words of 1 to 41 bytes, some padded with zeros, and in range or just out of it.
TEST(Convert, RandomWords) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> words;
    const std::size_t count = 1 + rng() % 300;
    for (std::size_t i = 0; i < count; ++i) {
      std::string w;
      do {  // mostly in range, so that the converters get far, and now and then not
        w.clear();
        const auto sign = rng() % 4;
        if (sign == 0) w += '-';
        if (sign == 1) w += '+';
        const std::size_t digits = 1 + rng() % (round % 4 == 0 ? 40 : (round % 4 == 1 ? 4 : 10));
        for (std::size_t d = 0; d < digits; ++d) {
          // leading zeros of long words: all of them in some rounds
          const bool zero = (round % 8 == 0 || rng() % 3 == 0) && d + 10 < digits;
          w += zero ? '0' : static_cast<char>('0' + rng() % 10);
        }
      } while (!Value(w) && rng() % 64 != 0);
      words.push_back(w);
    }
    ExpectAllConverters(words, 1 + rng() % 64);
  }
}

}  // namespace
