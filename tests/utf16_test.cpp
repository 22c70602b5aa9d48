// Utf16 on its own: UTF-8 from code units and surrogates in both byte orders, whatever the chunks
// the bytes come in, within the room it promises, and the same as the reference reader's decoder;
// with each implementation's copy of runs of ASCII, the same as with the portable one.
#include "utf16.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "reference.h"
#include "scan.h"
#include "utf16_text.h"

using namespace maxelem;  // the library's names, as these tests use them

namespace {

Utf16::Order OrderOf(Endian order) {
  return order == Endian::kBig ? Utf16::Order::kBig : Utf16::Order::kLittle;
}

// Converts `bytes` in chunks that end at the offsets `cuts` (ascending) and at the end, then
// finishes. Each call writes into a buffer of just the room promised, so that the sanitizers
// catch a write past it.
std::string ConvertInChunks(const std::string& bytes, Endian order,
                            std::vector<std::size_t> cuts = {},
                            utf16::AsciiFn ascii = utf16::Portable) {
  Utf16 u(OrderOf(order), ascii);
  std::string out;
  std::size_t at = 0;
  cuts.push_back(bytes.size());
  for (const std::size_t end : cuts) {
    std::vector<char> room(Utf16::Room(end - at));
    const std::size_t n = u.Convert(bytes.data() + at, end - at, room.data());
    EXPECT_LE(n, room.size());
    out.append(room.data(), n);
    at = end;
  }
  std::vector<char> room(Utf16::Room(0));
  const std::size_t n = u.Finish(room.data());
  EXPECT_LE(n, room.size());
  out.append(room.data(), n);
  return out;
}

struct Case {
  const char* name;
  std::u16string text;
  std::string tail;  // bytes after the code units: an odd byte
  std::string utf8;
};

const Case kCases[] = {
    {"empty", u"", "", ""},
    {"ascii_past_several_words", u"12 -3\r\n0123456789abcdefghijk\n", "",
     "12 -3\r\n0123456789abcdefghijk\n"},
    {"two_byte_forms", u"\u0080\u00A0\u00E9\u07FF", "", "\xC2\x80\xC2\xA0\xC3\xA9\xDF\xBF"},
    {"three_byte_forms", u"\u0800\u3000\uFEFF\uFFFF", "",
     "\xE0\xA0\x80\xE3\x80\x80\xEF\xBB\xBF\xEF\xBF\xBF"},
    {"surrogate_pairs", u"\xD800\xDC00\xD83D\xDE00\xDBFF\xDFFF", "",
     "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
    {"high_surrogate_before_ascii",
     u"\xD800"
     u"a",
     "",
     "\xEF\xBF\xBD"
     "a"},
    {"high_surrogate_before_a_pair", u"\xD800\xD800\xDC00", "", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
    {"high_surrogate_at_the_end", u"1\xDBFF", "", "1\xEF\xBF\xBD"},
    {"low_surrogate_alone",
     u"a\xDC00"
     u"b",
     "",
     "a\xEF\xBF\xBD"
     "b"},
    {"low_surrogate_before_high", u"\xDC00\xD800\xDC00", "", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
    {"final_odd_byte", u"1", "2", "1\xEF\xBF\xBD"},
    {"high_surrogate_then_odd_byte", u"\xD800", "x", "\xEF\xBF\xBD\xEF\xBF\xBD"},
};

// A row as failure messages and test lists show it, in words: the raw bytes of the object, which
// gtest prints otherwise, include padding, so that the names of the tests would change from one
// listing to the next.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << ", UTF-8 '" << reference::Show(c.utf8) << "'";
}

class Utf16Case : public ::testing::TestWithParam<std::tuple<Case, Endian>> {};

// The whole input at once, then cut into two and into three chunks at every place.
TEST_P(Utf16Case, ConvertsInAnyChunks) {
  const auto& [c, order] = GetParam();
  const std::string bytes = Utf16Bytes(c.text, order) + c.tail;
  EXPECT_EQ(ConvertInChunks(bytes, order), c.utf8);
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    for (std::size_t j = i; j <= bytes.size(); ++j) {
      SCOPED_TRACE("cut at " + std::to_string(i) + " and " + std::to_string(j));
      ASSERT_EQ(ConvertInChunks(bytes, order, {i, j}), c.utf8);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Units, Utf16Case,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Endian::kLittle, Endian::kBig)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" +
                                  NameOf(std::get<1>(p.param));
                         });

// The ASCII loop takes four code units at a time: any unit that is not ASCII, at any place of
// such a group, must leave it to the general path, and NUL is ASCII.
TEST(Utf16, AsciiRunsBrokenAtEveryPlace) {
  const char16_t kOthers[] = {0x0000, 0x0080, 0x00FF, 0x0100, 0x0130, 0x7F00,
                              0x8000, 0x3000, 0xD800, 0xDC00, 0xFFFF};
  for (const Endian order : {Endian::kLittle, Endian::kBig}) {
    for (const char16_t other : kOthers) {
      for (std::size_t at = 0; at < 20; ++at) {
        std::u16string text = u"0123456789 abcdefghijklmn";
        text[at] = other;
        SCOPED_TRACE(std::string(NameOf(order)) + " unit " + std::to_string(other) + " at " +
                     std::to_string(at));
        const std::string bytes = Utf16Bytes(text, order);
        EXPECT_EQ(ConvertInChunks(bytes, order),
                  reference::Utf8FromUtf16(bytes, order == Endian::kBig));
      }
    }
  }
}

// The most one chunk can give: a high surrogate and an odd byte carried in, then code units of
// three bytes each. For an odd n that is exactly Room(n).
TEST(Utf16, RoomHoldsTheLargestOutput) {
  const std::size_t kSizes[] = {1, 2, 3, 8, 9, 64, 65};
  for (const std::size_t n : kSizes) {
    Utf16 u(Utf16::Order::kLittle);
    std::vector<char> room(Utf16::Room(3));
    ASSERT_EQ(u.Convert("\x00\xD8\x00", 3, room.data()), 0u);
    const std::string chunk(n, '\x30');  // with the carried byte, U+3000; then U+3030s
    room.assign(Utf16::Room(n), '\0');
    const std::size_t wrote = u.Convert(chunk.data(), n, room.data());
    EXPECT_EQ(wrote, 6 + 3 * ((n - 1) / 2)) << n;
    if (n % 2 == 1) {
      EXPECT_EQ(wrote, Utf16::Room(n)) << n;
    }
  }
}

// Units enough for two rounds of the widest implementation (64 units a round) and a tail after
// them.
constexpr std::size_t kVectorUnits = 2 * 64 + 12;

// n ASCII units, NUL and DEL among them.
std::u16string Ascii(std::size_t n) {
  std::u16string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char16_t>((i * 37 + 11) % 128);
  return text;
}

// Each implementation's copy of ASCII against the portable one: the same count and the same bytes,
// and nothing written past them, for a unit that is not ASCII at every place of two rounds and past
// them, and for runs of every length up to there; in both orders, from an even and an odd
// address. The input is exactly as long as it says, so that the sanitizers catch a read past it.
TEST(Utf16, EachImplementationCopiesAsciiAsThePortableOne) {
  const char16_t kOthers[] = {0x0080, 0x00FF, 0x0100, 0x7F00, 0x8000, 0xD800, 0xDC00, 0xFEFF};
  std::vector<std::u16string> texts;
  for (std::size_t n = 0; n <= kVectorUnits; ++n) texts.push_back(Ascii(n));
  for (std::size_t at = 0; at < kVectorUnits; ++at) {
    for (const char16_t other : kOthers) {
      texts.push_back(Ascii(kVectorUnits));
      texts.back()[at] = other;
    }
  }
  for (const scan::Implementation& impl : scan::Available()) {
    for (const Endian order : {Endian::kLittle, Endian::kBig}) {
      for (const std::u16string& text : texts) {
        for (const std::size_t shift : {std::size_t{0}, std::size_t{1}}) {
          const std::string bytes = Utf16Bytes(text, order);
          std::vector<char> in(shift + bytes.size());
          std::copy(bytes.begin(), bytes.end(), in.begin() + static_cast<std::ptrdiff_t>(shift));
          std::vector<char> want(text.size(), '\x55');
          std::vector<char> got(text.size(), '\x55');
          const bool big = order == Endian::kBig;
          const std::size_t n = utf16::Portable(in.data() + shift, bytes.size(), want.data(), big);
          ASSERT_EQ(impl.ascii(in.data() + shift, bytes.size(), got.data(), big), n)
              << impl.name << " " << NameOf(order) << " " << reference::Show(bytes);
          ASSERT_EQ(got, want) << impl.name << " " << NameOf(order) << " "
                               << reference::Show(bytes);
        }
      }
    }
  }
}

// Utf16 with each implementation: what ends a run of ASCII (a surrogate alone or in a pair, a mark,
// a unit of two or of three bytes) at every place of two rounds and past them, the chunk cut before
// it, inside its first unit and after it, and a final odd byte after runs of every length: the same
// UTF-8 as the reference decoder's.
TEST(Utf16, EveryImplementationAtEveryPlace) {
  const std::u16string kBreaks[] = {u"\xD800", u"\xDC00", u"\xD83D\xDE00",
                                    u"\xFEFF", u"\u00E9", u"\u3000"};
  for (const scan::Implementation& impl : scan::Available()) {
    for (const Endian order : {Endian::kLittle, Endian::kBig}) {
      const bool big = order == Endian::kBig;
      for (std::size_t at = 0; at <= kVectorUnits; ++at) {
        for (const std::u16string& b : kBreaks) {
          std::u16string text = Ascii(kVectorUnits);
          text.insert(at, b);
          const std::string bytes = Utf16Bytes(text, order);
          const std::string want = reference::Utf8FromUtf16(bytes, big);
          for (const std::size_t cut : {2 * at, 2 * at + 1, 2 * at + 2 * b.size()}) {
            ASSERT_EQ(ConvertInChunks(bytes, order, {cut}, impl.ascii), want)
                << impl.name << " " << NameOf(order) << " at " << at << " cut " << cut;
          }
        }
        const std::string odd = Utf16Bytes(Ascii(at), order) + "7";
        ASSERT_EQ(ConvertInChunks(odd, order, {}, impl.ascii), reference::Utf8FromUtf16(odd, big))
            << impl.name << " " << NameOf(order) << " odd byte after " << at;
      }
    }
  }
}

// Seeded random code units, mostly ASCII with the other kinds mixed in, cut into chunks of
// random sizes, with each implementation: the same UTF-8 as the reference reader's plain decoder.
TEST(Utf16, RandomUnitsInRandomChunks) {
  for (const scan::Implementation& impl : scan::Available()) {
    std::mt19937 rng(20261223);
    for (const Endian order : {Endian::kLittle, Endian::kBig}) {
      for (int round = 0; round < 20; ++round) {
        std::u16string text;
        while (text.size() < 20000) {
          const auto kind = rng() % 16;
          const auto r = rng();
          if (kind < 9) {
            text.append(1 + r % 40, static_cast<char16_t>(0x20 + (r >> 8) % 0x5F));
          } else if (kind == 9) {  // long enough for the implementations' vectors
            text.append(1 + r % 300, static_cast<char16_t>(0x20 + (r >> 8) % 0x5F));
          } else if (kind == 10) {
            text += static_cast<char16_t>(0x80 + r % 0x780);
          } else if (kind == 11) {
            text += static_cast<char16_t>(0x800 + r % 0xF800);  // surrogates too
          } else if (kind == 12) {
            text += static_cast<char16_t>(0xD800 + r % 0x400);
          } else if (kind == 13) {
            text += static_cast<char16_t>(0xDC00 + r % 0x400);
          } else {
            text += static_cast<char16_t>(0xD800 + r % 0x400);
            text += static_cast<char16_t>(0xDC00 + (r >> 10) % 0x400);
          }
        }
        std::string bytes = Utf16Bytes(text, order);
        if (round % 2 == 1) bytes += static_cast<char>(rng());
        std::vector<std::size_t> cuts;
        for (std::size_t at = rng() % 300; at < bytes.size(); at += rng() % 300) cuts.push_back(at);
        SCOPED_TRACE(std::string(impl.name) + " " + NameOf(order) + " round " +
                     std::to_string(round));
        ASSERT_EQ(ConvertInChunks(bytes, order, cuts, impl.ascii),
                  reference::Utf8FromUtf16(bytes, order == Endian::kBig));
      }
    }
  }
}

}  // namespace
