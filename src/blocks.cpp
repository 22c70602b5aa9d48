// Blocks: the stream's reads and their failures, the byte-order mark at the start, and UTF-16
// turned into UTF-8 a block at a time.
#include "blocks.h"

#include <cerrno>
#include <cstring>  // std::memcmp, std::memcpy
#include <ios>      // std::ios_base::failure

namespace maxelem {

Blocks::Blocks(std::size_t block) : block_(block), buf_(kFront + Utf16::Room(block) + kBack) {}

// A stream that starts with a UTF-16 mark is read into raw_ from then on, and each block reaches
// buf_ in UTF-8.
std::span<const char> Blocks::Read(std::istream& in) {
  char* const data = buf_.data() + kFront;  // where a block's text starts
  for (;;) {
    errno = 0;
    try {
      in.read(utf16_ ? raw_.data() : data, static_cast<std::streamsize>(block_));
    } catch (const std::ios_base::failure&) {
      // A stream made to throw on its states (exceptions()) still sets them, and gcount.
    }
    auto got = static_cast<std::size_t>(in.gcount());
    failed_ = in.bad();
    if (failed_) {
      errno_ = errno;
      return {data, 0};
    }
    std::size_t skip = 0;  // bytes of a UTF-8 mark
    if (fresh_) {
      fresh_ = false;
      if (got >= 2 &&
          (std::memcmp(data, "\xFF\xFE", 2) == 0 || std::memcmp(data, "\xFE\xFF", 2) == 0)) {
        utf16_.emplace(data[0] == '\xFE' ? Utf16::Order::kBig : Utf16::Order::kLittle);
        raw_.resize(block_);
        got -= 2;
        std::memcpy(raw_.data(), data + 2, got);
      } else if (got >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        skip = 3;
      }
    }
    std::size_t n = got;  // bytes of UTF-8 at data
    if (utf16_) n = got != 0 ? utf16_->Convert(raw_.data(), got, data) : utf16_->Finish(data);
    if (n != skip || got == 0) return {data + skip, n - skip};
  }
}

}  // namespace maxelem
