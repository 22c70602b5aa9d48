// The kernels that find words and count lines: each against a plain byte-at-a-time reading of the
// same rules.
#include "scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>  // std::getenv
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "x86/features.h"

#if defined(MAXELEM_X86) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>  // __cpuid_count, __get_cpuid_max
#endif

using namespace maxelem;  // the library's names, as these tests use them

namespace {

// The byte classes written out again rather than taken from bytes.h, so that a fault there shows:
// a separator added there is added here too.
bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool Digit(char c) { return c >= '0' && c <= '9'; }

struct Scanned {
  std::vector<std::uint32_t> edges;
  std::size_t lines = 0;
  bool operator==(const Scanned&) const = default;
};

void PrintTo(const Scanned& s, std::ostream* os) {
  *os << s.lines << " line feeds, edges " << ::testing::PrintToString(s.edges);
}

// The edges and line feeds as scan::FindFn defines them, found one byte at a time.
Scanned Expected(const std::string& text, std::size_t limit) {
  Scanned out;
  std::size_t start = 0;
  bool in = false;
  for (std::size_t i = 0; i < limit; ++i) {
    const char c = text[i];
    if (in == Space(c)) {
      out.edges.push_back(static_cast<std::uint32_t>(i));
      in = !in;
      start = i;
    }
    // A sign may start a word when a digit follows it. At the limit, the verdict on a word
    // changes nothing: it has no end yet.
    const bool lead =
        (c == '+' || c == '-') && i == start && (i + 1 == limit || Digit(text[i + 1]));
    if (in && !Digit(c) && !lead) break;
  }
  const std::size_t upto = out.edges.size() % 2 != 0 ? out.edges.back() : limit;
  for (std::size_t i = 0; i < upto; ++i) out.lines += text[i] == '\n' ? 1u : 0u;
  return out;
}

// What impl's kernel finds in the first `limit` bytes of text (which holds whole 64-byte chunks).
Scanned Found(const scan::Implementation& impl, const std::string& text, std::size_t limit) {
  Scanned out;
  out.edges.resize(scan::kEdgeRoom);
  const scan::Found f = impl.find(text.data(), limit, out.edges.data());
  EXPECT_LE(f.edges, limit + 1);
  out.edges.resize(f.edges);
  out.lines = f.lines;
  return out;
}

void ExpectAllKernels(const std::string& text, std::size_t limit) {
  const Scanned want = Expected(text, limit);
  for (const scan::Implementation& impl : scan::Available()) {
    ASSERT_EQ(Found(impl, text, limit), want) << impl.name << ", limit " << limit;
  }
}

// Which implementations the tests run, natively and emulated, shown in the test's output: the
// emulated AVX-512 one on every processor, and each native one that this processor has.
TEST(Scan, KernelsThatRun) {
  std::string native;
  std::string emulated;
  for (const scan::Implementation& impl : scan::Available()) {
    std::string& list = std::string_view(impl.name).ends_with("-emulated") ? emulated : native;
    list += list.empty() ? "" : " ";
    list += impl.name;
  }
  std::printf("kernels run natively: %s; emulated: %s\n", native.c_str(),
              emulated.empty() ? "none" : emulated.c_str());
  EXPECT_EQ(std::string_view(scan::Available().front().name), "portable");
  EXPECT_FALSE(std::string_view(scan::Active().name).ends_with("-emulated"));
#ifdef MAXELEM_EXPECT_EMULATED
  EXPECT_EQ(emulated, MAXELEM_EXPECT_EMULATED);
#endif
  // The table's implementations that the processor supports, in its order, the native ones first.
  std::vector<std::string_view> want;
  for (const scan::Row& r : scan::Built()) {
    if (isa::Supported(r.needs)) want.push_back(r.implementation.name);
  }
  std::vector<std::string_view> got;
  for (const scan::Implementation& impl : scan::Available()) got.push_back(impl.name);
  EXPECT_EQ(got, want);
}

// The flags of the first processor in /proc/cpuinfo, where Linux says a feature only where the
// system saves its registers too; none where there is no such file.
std::set<std::string> CpuinfoFlags() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line) && !line.starts_with("flags")) {
  }
  std::set<std::string> flags;
  std::istringstream words(line);
  for (std::string w; words >> w;) flags.insert(w);
  return flags;
}

// Set by the runs under qemu's models of other processors (tests/CMakeLists.txt): the native
// implementations that the model allows, best last. There /proc/cpuinfo is the host's, not the
// model's. Those runs are on Linux alone.
#ifdef _WIN32
const char* const kModelKernels = nullptr;
#else
const char* const kModelKernels = std::getenv("MAXELEM_MODEL_KERNELS");
#endif

// Each feature that the instruction sets' lists name, as the run-time check finds it and as Linux
// reports it.
#ifdef MAXELEM_X86
TEST(Scan, FeaturesAsTheSystemReportsThem) {
  if (kModelKernels != nullptr)
    GTEST_SKIP() << "an emulated processor: /proc/cpuinfo is the host's";
  const std::set<std::string> flags = CpuinfoFlags();
  if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags on this system";
  const std::map<std::string_view, std::string> kLinuxName = {{"bmi", "bmi1"},
                                                              {"avx512vbmi2", "avx512_vbmi2"}};
  for (std::size_t row = 0; row < std::size(isa::kFeatures); ++row) {
    const std::string_view name = isa::kFeatures[row].name;
    const auto other = kLinuxName.find(name);
    const std::string flag = other != kLinuxName.end() ? other->second : std::string(name);
    EXPECT_EQ(isa::Supported(isa::BitOf(row)), flags.count(flag) != 0) << name;
  }
}
#endif

// The table's cpuid columns, which MSVC's check reads (isa::Reported), against the compiler's
// check of each feature by its name, on the build machine and under wine; cpuid and XCR0 read
// here as MSVC's check reads them.
#if defined(MAXELEM_X86) && (defined(__GNUC__) || defined(__clang__))
TEST(Scan, CpuidColumnsAsTheCompilersCheckFindsThem) {
  isa::Cpuid c{};
  unsigned* const one = c.leaf[0];
  unsigned* const seven = c.leaf[1];
  __cpuid_count(1, 0, one[0], one[1], one[2], one[3]);
  if (__get_cpuid_max(0, nullptr) >= 7) __cpuid_count(7, 0, seven[0], seven[1], seven[2], seven[3]);
  if (((one[2] >> 27) & 1) != 0) {  // OSXSAVE: xgetbv runs
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    c.xcr0 = std::uint64_t{high} << 32 | low;
  }
  const unsigned reported = isa::Reported(c);
  for (std::size_t row = 0; row < std::size(isa::kFeatures); ++row) {
    EXPECT_EQ((reported & isa::BitOf(row)) != 0, isa::Supported(isa::BitOf(row)))
        << isa::kFeatures[row].name;
  }
}
#endif

// The native implementations, best last, each with the flags by which Linux reports what it needs:
// written out again rather than taken from the table and x86/features.h, so that a fault in a row,
// in a list or in the check of a list shows.
struct Needs {
  std::string_view implementation;
  std::vector<std::string> flags;
};
const Needs kNeeds[] = {
    {"portable", {}},
    {"sse2", {"sse2"}},
    {"avx2", {"avx2", "bmi1", "popcnt"}},
    {"avx512",
     {"avx512f", "avx512bw", "avx512vl", "avx512vbmi", "avx512_vbmi2", "bmi1", "bmi2", "popcnt"}},
};

// The implementations available natively are those that the build has and the processor allows,
// and the active one is the best of them: on the build machine as /proc/cpuinfo says, and under a
// processor model as its run says.
TEST(Scan, ActiveIsTheBestNativeImplementationThatTheProcessorAllows) {
  // An emulated row is named so, and only it: a native one marked emulated would never be chosen,
  // whatever the processor has.
  for (const scan::Row& r : scan::Built()) {
    EXPECT_EQ(r.emulated, std::string_view(r.implementation.name).ends_with("-emulated"))
        << r.implementation.name;
  }
  std::vector<std::string> want;
  if (kModelKernels != nullptr) {
    std::istringstream names(kModelKernels);
    for (std::string n; names >> n;) want.push_back(n);
  } else {
    std::set<std::string> built;  // the build's native implementations
    for (const scan::Row& r : scan::Built()) {
      if (!std::string_view(r.implementation.name).ends_with("-emulated"))
        built.insert(r.implementation.name);
    }
    const std::set<std::string> flags = CpuinfoFlags();
    if (flags.empty() && built.size() > 1) {
      GTEST_SKIP() << "no /proc/cpuinfo flags on this system to choose by";
    }
    for (const Needs& n : kNeeds) {
      bool has = built.count(std::string(n.implementation)) != 0;
      for (const std::string& f : n.flags) has = has && flags.count(f) != 0;
      if (has) want.emplace_back(n.implementation);
    }
  }
  std::vector<std::string> native;
  for (const scan::Implementation& impl : scan::Available()) {
    if (!std::string_view(impl.name).ends_with("-emulated")) native.emplace_back(impl.name);
  }
  EXPECT_EQ(native, want);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(scan::Active().name, want.back());
}

// A set's lookup by low bits and the bytes it cannot hold, for sets whose low bits clash (as `,`
// and form feed, or `:` and line feed, do) and sets whose do not: together they take every byte of
// the set and no other, whichever of two clashing bytes comes first.
constexpr char kPlain[] = {' ', '\t', '\n', '\v', '\f', '\r'};
constexpr char kComma[] = {' ', '\t', '\n', '\v', '\f', '\r', ','};
constexpr char kCommaFirst[] = {',', ' ', '\f'};
constexpr char kThreeAlike[] = {'\x01', '\x11', '\x21', '+'};
template <const auto& set>
void ExpectLookupHolds(const char* name) {
  const auto table = bytes::ByLowBits(set);
  const auto apart = bytes::Apart<bytes::CountApart(set)>(set);
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<char>(b);
    bool found = b < 0x80 && table[static_cast<std::size_t>(b & 0xF)] == c;
    for (const char a : apart) found = found || a == c;
    EXPECT_EQ(found, bytes::In(set, c)) << name << ", byte " << b;
  }
}

TEST(Bytes, LookupByLowBitsAndTheBytesApartHoldEachSet) {
  static_assert(bytes::CountApart(kPlain) == 0 && bytes::CountApart(kComma) == 1);
  ExpectLookupHolds<kPlain>("whitespace");
  ExpectLookupHolds<kComma>("whitespace and comma");
  ExpectLookupHolds<kCommaFirst>("comma first");
  ExpectLookupHolds<kThreeAlike>("three alike");
  ExpectLookupHolds<bytes::kSpaces>("kSpaces");
  ExpectLookupHolds<bytes::kSigns>("kSigns");
}

// Bytes on both sides of every class's edges, so that a compare off by one, or a byte of 0x80 or
// more taken for its low seven bits, shows.
const char kBytes[] = {' ',    '\t',   '\n',   '\v',   '\f',   '\r',   '\x08', '\x0e',
                       '\x1f', '!',    '*',    '+',    ',',    '-',    '.',    '/',
                       '0',    '5',    '9',    ':',    'a',    '\0',   '\x7f', '\x80',
                       '\x89', '\x8d', '\xa0', '\xab', '\xad', '\xb0', '\xb9', '\xff'};

TEST(Scan, EveryByteAtEveryPositionOfAChunk) {
  for (int b = 0; b < 256; ++b) {
    for (std::size_t i = 0; i < 64; ++i) {
      std::string text(128, '7');
      text[63] = ' ';
      text[i] = static_cast<char>(b);
      SCOPED_TRACE("byte " + std::to_string(b) + " at " + std::to_string(i));
      ExpectAllKernels(text, 64);
      ExpectAllKernels(text, 128);
    }
  }
}

// Each byte at a chunk's last place, between each kind of neighbour: a sign there starts a word
// only after whitespace and before the next chunk's first digit, which a kernel that walks its
// chunks without looking ahead must still see.
TEST(Scan, EveryByteAtAChunksEndBetweenEachNeighbour) {
  for (const char b : kBytes) {
    for (const char before : {' ', '\n', '7', '-'}) {
      for (const char after : {'7', '0', ' ', '-', 'a'}) {
        std::string text(192, '7');
        text[61] = ' ';
        text[62] = before;
        text[63] = b;
        text[64] = after;
        text[65] = ' ';
        SCOPED_TRACE(std::string("bytes ") + before + b + after);
        for (const std::size_t limit : {64u, 65u, 66u, 128u, 192u}) ExpectAllKernels(text, limit);
      }
    }
  }
}

TEST(Scan, Words) {
  struct Row {
    std::string text;
    std::vector<std::uint32_t> edges;
  };
  const Row rows[] = {
      {"12 -3\t+4\n", {0, 2, 3, 5, 6, 8}},
      {"  7", {2}},            // runs on to the limit: a start, no end
      {"1 x2 3 ", {0, 1, 2}},  // stops after the start of the bad word
      {"1 2-3 4", {0, 1, 2}},  // a sign inside a word is bad
      {"-5 + 6", {0, 2, 3}},   // a sign alone is a bad word
      {"+5 -", {0, 2, 3}},     // at the limit: a start, no end, whatever follows
      {"\r\n\f\v", {}},        // whitespace only
      {"99\xa0 1", {0}},       // a no-break space is part of a word
  };
  for (const Row& r : rows) {
    std::string text = r.text;
    text.resize(64, '9');  // past the limit: any bytes
    for (const scan::Implementation& impl : scan::Available()) {
      EXPECT_EQ(Found(impl, text, r.text.size()).edges, r.edges)
          << impl.name << " '" << r.text << "'";
    }
  }
}

// Random text of the bytes above, mostly digits and whitespace, at every limit up to a group.
TEST(Scan, RandomTextAtEveryLimit) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 4; ++round) {
    std::string text(scan::kGroup, ' ');
    for (char& c : text) {
      const auto pick = rng() % 10;
      if (pick < 5) {
        c = static_cast<char>('0' + rng() % 10);
      } else if (pick < 8) {
        c = kBytes[rng() % 6];
      } else if (pick < 9 || round == 0) {
        c = rng() % 2 == 0 ? '-' : '+';
      } else {
        c = kBytes[rng() % std::size(kBytes)];
      }
    }
    for (std::size_t limit = 1; limit <= scan::kGroup; ++limit) ExpectAllKernels(text, limit);
  }
}

// A bad word at every offset of a group, in text dense with line feeds and words: the line feeds
// counted stop at its start, wherever it falls in its chunk and its 16- or 32-byte part.
TEST(Scan, LinesUpToABadWordAtEveryOffset) {
  std::mt19937 rng(20261224);
  std::string text(scan::kGroup, ' ');
  for (char& c : text) c = "\n\n 0123456789"[rng() % 13];
  for (std::size_t at = 0; at < scan::kGroup; ++at) {
    std::string bad = text;
    bad[at] = 'x';
    if (at > 0) bad[at - 1] = '\n';
    SCOPED_TRACE("bad byte at " + std::to_string(at));
    ExpectAllKernels(bad, scan::kGroup);
    ExpectAllKernels(bad, at + 1);
  }
}

// Text of valid words only, so that no kernel stops early, from one-byte words between single
// blanks (64 edges in a chunk) to long words between runs of whitespace (a few): a kernel that
// stores a chunk's edges in rounds or vectors, and drops those of one round past the first, shows.
TEST(Scan, ValidWordsAtEveryDensity) {
  struct Density {
    unsigned word;  // longest word, in bytes
    unsigned gap;   // longest run of whitespace
  };
  std::mt19937 rng(20261224);
  for (const Density d : {Density{1, 1}, Density{2, 1}, Density{3, 2}, Density{5, 2}, Density{8, 3},
                          Density{12, 4}, Density{30, 8}}) {
    std::string text;
    while (text.size() < scan::kGroup) {
      const std::size_t length = 1 + rng() % d.word;
      for (std::size_t i = 0; i < length; ++i) {
        text += i == 0 && length > 1 && rng() % 4 == 0 ? '-' : static_cast<char>('0' + rng() % 10);
      }
      const std::size_t gap = 1 + rng() % d.gap;
      for (std::size_t i = 0; i < gap; ++i) text += kBytes[rng() % 6];
    }
    text.resize(scan::kGroup);
    SCOPED_TRACE("words of up to " + std::to_string(d.word) + " bytes");
    for (std::size_t limit = 1; limit <= scan::kGroup; ++limit) ExpectAllKernels(text, limit);
  }
}

// Chunks of different densities in a random order within each group: a kernel that picks how
// it stores a chunk's edges from the chunks before it (one vector of 16, three, or four) and
// keeps a choice past where it holds shows. Each chunk is words of one range of lengths between
// single blanks or line feeds, the last one maybe running on into the next chunk: about 4 edges,
// 14 to 20, about 32 and 40 to 64.
TEST(Scan, ChunksOfEachDensityInAnyOrder) {
  struct Lengths {
    std::size_t shortest, longest;
  };
  const Lengths kinds[] = {{20, 40}, {5, 8}, {2, 4}, {1, 2}};
  std::mt19937 rng(20270101);
  for (int round = 0; round < 64; ++round) {
    std::string text;
    while (text.size() < scan::kGroup) {
      const Lengths k = kinds[rng() % std::size(kinds)];
      std::string chunk;
      while (chunk.size() < 64) {
        const std::size_t length = k.shortest + rng() % (k.longest - k.shortest + 1);
        chunk += rng() % 4 == 0 && length > 1 ? '-' : '1';
        chunk += std::string(length - 1, '2');
        chunk += rng() % 3 == 0 ? '\n' : ' ';
      }
      chunk.resize(64);
      text += chunk;
    }
    text.resize(scan::kGroup);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectAllKernels(text, scan::kGroup);
    ExpectAllKernels(text, scan::kGroup - 1 - rng() % 64);
  }
}

// A group of line feeds only, and one of blanks with a line feed in every byte lane of the
// chunks in turn: the count in each byte lane comes to every chunk's, and to none of the other
// classes' bits.
TEST(Scan, LineFeedsInEveryByteOfAGroup) {
  std::string feeds(scan::kGroup, '\n');
  for (const std::size_t limit :
       {scan::kGroup, scan::kGroup - 1, std::size_t{64}, std::size_t{1}}) {
    ExpectAllKernels(feeds, limit);
  }
  std::string spread(scan::kGroup, ' ');
  for (std::size_t i = 0; i < scan::kGroup; i += 65) spread[i] = '\n';
  ExpectAllKernels(spread, scan::kGroup);
}

}  // namespace
