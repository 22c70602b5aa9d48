// libFuzzer target: enumerates the fuzzer's bytes with Enor once with each implementation (the
// kernel that finds words, the converter and the UTF-16 copy of one instruction set), two ways,
// with no file: from the fuzzer's own buffer in memory (whose end is an allocation's, so that a
// read past it is caught), and through a stream whose buffer hands them out in pieces of uneven
// lengths (Pieces). Each outcome is checked against the reference reader: the same values in the
// same order, the same ending (clean or failed) and the same message. Any difference aborts, which
// the fuzzer reports.
//
// In memory, UTF-8 is read in place on the block edges and UTF-16 through a stream read a whole
// block at a time; through the stream, the block reader takes what has arrived, so that its reads
// end where the pieces do, a byte at a time where a piece ends inside a word, and a byte-order
// mark or a UTF-16 code unit is split between pieces.
//
// Built twice, with the blocks and groups that fuzz/CMakeLists.txt gives: small ones, so that
// short inputs cross block and group edges, words span the chunks of a group, and an odd block
// splits UTF-16 code units; and the program's groups in blocks of a few KiB, so that the loops
// run to their full bounds (a group's line feeds, a group's words) on inputs of a few KiB.
#include <maxelem/enor.h>

#include <algorithm>  // std::min
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "reference.h"
#include "scan.h"
#include "source.h"  // enor::kBlock

using namespace maxelem;  // the library's names, as the fuzz target uses them

namespace {

// A stream's buffer over the input that hands it out a piece at a time: each piece is all that it
// says has arrived, and the next comes only once that is taken. The pieces' lengths run through
// kLengths from a place that the input's size picks; at the end it says so, or, for an input of
// odd size, says nothing, as a pipe's buffer may.
class Pieces final : public std::streambuf {
 public:
  explicit Pieces(std::string_view text)
      : at_(const_cast<char*>(text.data())),  // the get area is only read
        end_(at_ + text.size()),
        next_(text.size()),
        ends_known_(text.size() % 2 == 0) {}

 private:
  static constexpr std::array<std::size_t, 8> kLengths = {
      1, 2, 3, 31, enor::kBlock - 1, 1, enor::kBlock + 1, 3 * enor::kBlock};

  int_type underflow() override {
    if (at_ == end_) return traits_type::eof();
    const auto left = static_cast<std::size_t>(end_ - at_);
    const std::size_t n = std::min(left, kLengths[next_++ % kLengths.size()]);
    setg(at_, at_, at_ + n);
    at_ += n;
    return traits_type::to_int_type(*gptr());
  }
  std::streamsize showmanyc() override { return at_ == end_ && ends_known_ ? -1 : 0; }

  char* at_;  // the first byte not yet handed out
  char* const end_;
  std::size_t next_;  // the next piece's place in kLengths
  const bool ends_known_;
};

}  // namespace

// Says once which implementations each input is read with, so that a run's log shows them.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string names;
  for (const scan::Implementation& k : scan::Available()) names += std::string(" ") + k.name;
  std::fprintf(stderr, "implementations:%s\n", names.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string name = "input";
  const reference::Outcome want = reference::Read(text, name);
  // Every implementation this processor can run, not only the one the program would pick.
  for (const scan::Implementation& k : scan::Available()) {
    scan::Use(k);
    for (const bool memory : {true, false}) {
      std::vector<int> values;
      std::string err;
      {
        Pieces pieces(text);
        std::istream in(&pieces);
        Enor e = memory ? Enor(text, name) : Enor(in, name);
        for (e.First(); !e.End(); e.Next()) values.push_back(e.Current());
        err = e.Error();
      }
      if (values != want.values || err != want.err) {
        std::fprintf(
            stderr,
            "mismatch with the %s implementation from %s: %zu values (reference %zu), error '%s' "
            "(reference '%s')\n",
            k.name, memory ? "memory" : "the stream", values.size(), want.values.size(),
            err.c_str(), want.err.c_str());
        for (std::size_t i = 0; i < values.size() && i < want.values.size(); ++i) {
          if (values[i] != want.values[i]) {
            std::fprintf(stderr, "first difference at value %zu: %d (reference %d)\n", i, values[i],
                         want.values[i]);
            break;
          }
        }
        std::abort();
      }
    }
  }
  return 0;
}
