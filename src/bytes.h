// The byte classes of the text: words are separated by whitespace, and a word is an optional sign
// and digits. Their one definition: the kernels' compares and tables, the converters, the
// byte-at-a-time reader and the line count are all built from it. To add a separator, add it to
// kSpaces; the asserts below say what each user relies on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace maxelem::bytes {

inline constexpr char kSpaces[] = {' ', '\t', '\n', '\v', '\f', '\r'};
inline constexpr char kPlus = '+';
inline constexpr char kMinus = '-';
inline constexpr char kSigns[] = {kPlus, kMinus};
inline constexpr char kZero = '0';       // the digits are kZero and the nine bytes after it
inline constexpr char kLineFeed = '\n';  // what ends a line, for a message's line
/// Eight zero digits, as one 64-bit load of them reads on any byte order.
inline constexpr std::uint64_t kZeros8 = 0x0101010101010101 * static_cast<unsigned char>(kZero);

template <std::size_t N>
constexpr bool In(const char (&set)[N], char c) {
  for (const char x : set) {
    if (x == c) return true;
  }
  return false;
}
/// Whitespace as a table of every byte, for the byte-at-a-time reader's one load per byte.
inline constexpr auto kSpaceTable = [] {
  std::array<bool, 256> t{};
  for (const char c : kSpaces) t[static_cast<unsigned char>(c)] = true;
  return t;
}();
constexpr bool IsSpace(char c) { return kSpaceTable[static_cast<unsigned char>(c)]; }
constexpr bool IsSign(char c) { return In(kSigns, c); }
constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - kZero) < 10; }

/// A set's bytes as runs of consecutive values, [lo, lo + n) each, in increasing order: for the
/// kernels that compare with ranges.
struct Run {
  char lo;
  char n;
};
template <std::size_t N>
struct Runs {
  Run run[N];
  std::size_t count;
};
template <std::size_t N>
constexpr Runs<N> RunsOf(const char (&set)[N]) {
  Runs<N> r{};
  for (int b = 0; b < 0x80; ++b) {
    if (!In(set, static_cast<char>(b))) continue;
    if (r.count > 0 && r.run[r.count - 1].lo + r.run[r.count - 1].n == b) {
      ++r.run[r.count - 1].n;
    } else {
      r.run[r.count++] = {static_cast<char>(b), 1};
    }
  }
  return r;
}

/// Whether set[i] is the set's first byte with its low four bits, the one ByLowBits holds.
template <std::size_t N>
constexpr bool FirstOfLowBits(const char (&set)[N], std::size_t i) {
  for (std::size_t j = 0; j < i; ++j) {
    if (((set[i] ^ set[j]) & 0xF) == 0) return false;
  }
  return true;
}

/// A set as a lookup on a byte's low four bits, for the kernels that classify by one byte shuffle:
/// entry i is the set's first byte whose low bits are i, else a value that no such byte equals. A
/// byte is in the set when its entry is itself, or when it is one of Apart's; bytes of 0x80 or more
/// look up 0.
template <std::size_t N>
constexpr std::array<char, 16> ByLowBits(const char (&set)[N]) {
  std::array<char, 16> t{};
  t[0] = 1;
  for (std::size_t i = N; i-- > 0;) t[static_cast<unsigned char>(set[i]) & 0xF] = set[i];
  return t;
}

/// The bytes that a set's lookup by low bits cannot hold, for a compare of their own: none for the
/// sets above.
template <std::size_t N>
constexpr std::size_t CountApart(const char (&set)[N]) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < N; ++i) n += FirstOfLowBits(set, i) ? 0u : 1u;
  return n;
}
template <std::size_t M, std::size_t N>
constexpr std::array<char, M> Apart(const char (&set)[N]) {
  std::array<char, M> t{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < N; ++i) {
    if (!FirstOfLowBits(set, i)) t[n++] = set[i];
  }
  return t;
}

template <std::size_t N>
constexpr bool Ascii(const char (&set)[N]) {
  for (const char c : set) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

/// The first byte of `set` that `other` says is in its class too, or 0.
template <std::size_t N>
constexpr char Shared(const char (&set)[N], bool (*other)(char)) {
  for (const char c : set) {
    if (other(c)) return c;
  }
  return 0;
}
/// Fails to compile for a byte in two classes, the compiler's message naming it.
template <char kByte>
struct OneClassEach {
  static_assert(kByte == 0,
                "this byte is in two classes: a byte may be whitespace, a sign or a "
                "digit, no more than one");
  static constexpr bool kOk = true;
};

static_assert(Ascii(kSpaces) && Ascii(kSigns),
              "the kernels take bytes of 0x80 or more for no class, and compare the others as "
              "signed bytes");
static_assert(OneClassEach<Shared(kSpaces, IsDigit)>::kOk &&
              OneClassEach<Shared(kSigns, IsDigit)>::kOk &&
              OneClassEach<Shared(kSigns, IsSpace)>::kOk);
static_assert(IsSpace(kLineFeed), "a line ends between words");

inline constexpr auto kSpaceRuns = RunsOf(kSpaces);
inline constexpr auto kSignRuns = RunsOf(kSigns);
inline constexpr auto kSpacesByLowBits = ByLowBits(kSpaces);
inline constexpr auto kSignsByLowBits = ByLowBits(kSigns);
inline constexpr auto kSpacesApart = Apart<CountApart(kSpaces)>(kSpaces);
inline constexpr auto kSignsApart = Apart<CountApart(kSigns)>(kSigns);

}  // namespace maxelem::bytes
