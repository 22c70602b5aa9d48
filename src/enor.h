// maxelem::Enor: enumerates the whitespace-separated 32-bit integers of a text file, one at a time.
#pragma once

#if __cplusplus < 202002L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)
#error "<maxelem/enor.h> needs C++20 or later (-std=c++20, /std:c++20)"
#else  // the rest, only then, so that the error above is the only one

#include <maxelem/version.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <type_traits>

namespace maxelem {

/// Why an enumeration stopped at a word, as Enor::Code gives it; a file that cannot be opened or
/// read gives the system's error instead.
enum class errc {
  not_an_integer = 1,  // the word is not an optional sign and decimal digits
  out_of_range = 2,    // the word is an integer outside -2147483648..2147483647
};

/// The category of errc: named "maxelem", its messages the program's ("not an integer").
const std::error_category& category() noexcept;

inline std::error_code make_error_code(errc e) noexcept {
  return {static_cast<int>(e), category()};
}

/// Presents the integers of a file as an enumeration: First, then Current and Next while !End.
/// It reads the file a block at a time, in UTF-8 whatever the file's encoding, so that memory
/// stays constant whatever the file holds.
///
/// A failure (the file cannot be opened or read, a word is not an integer or is out of range)
/// ends the enumeration as the end of the file does: End turns true, and Error, Code and Line say
/// why. Nothing is printed. One Enor is for one thread; separate ones may run in as many.
///
/// Movable, not copyable: a moved-to enumerator goes on from where the other one was, and the
/// moved-from one is ended and may only be destroyed or assigned.
class Enor {
 public:
  /// Opens `filename` for reading; reads nothing yet. A file that cannot be opened shows as an
  /// enumeration that ends at once, with the reason in Error() and Code().
  explicit Enor(const std::string& filename) : Enor(Open(filename)) {}
  Enor(const Enor&) = delete;
  Enor& operator=(const Enor&) = delete;
  Enor(Enor&& other) noexcept : src(other.src), cur(other.cur), last(other.last), end(other.end) {
    other.Clear();
  }
  Enor& operator=(Enor&& other) noexcept {
    if (this != &other) {
      Delete(src);
      src = other.src;
      cur = other.cur;
      last = other.last;
      end = other.end;
      other.Clear();
    }
    return *this;
  }
  ~Enor() { Delete(src); }

  /// Starts the enumeration: reads the first value, exactly as Next does. It starts it once:
  /// called again, it reads on, as Next does.
  void First() { Next(); }
  /// Reads the next value. End turns true on a read that finds no further value or that fails.
  /// Values are decoded a batch at a time; the common step only moves on to the next of them.
  void Next() {
    if (cur != last) [[likely]] {
      ++cur;
    } else {
      const Step s = Advance(src, cur);
      cur = s.cur;
      last = s.last;
      end = s.end;
    }
  }
  /// The value of the latest successful read; kept unchanged once End is true.
  int Current() const { return *cur; }
  /// True once a read found no further value or failed; Error tells which.
  bool End() const { return cur == last && end; }
  /// Empty while the enumeration is sound; once it stopped at a failure, the message, in the form
  /// "FILE: what" or "FILE:LINE: what: 'WORD'".
  const std::string& Error() const { return ErrorOf(src); }
  /// Empty while the enumeration is sound and after a clean end; once it stopped at a failure,
  /// the system's error for a file that cannot be opened or read, or errc for a word.
  std::error_code Code() const { return CodeOf(src); }
  /// The line, from 1, of the word that ended the enumeration; 0 where no word failed.
  std::uint64_t Line() const { return LineOf(src); }

 private:
  // The step's rule. cur, last and end are all that the inline operations touch, and no function
  // compiled elsewhere ever gets their address: the compiler then keeps them in the caller's
  // registers, and the common step is a load, an increment and a compare, with no store (CI
  // checks this in main's compiled loop). So the rest, Source, is on the heap, and the functions
  // out of line below are given the source, never the step. End tests cur == last first, so that
  // the loop's test and Next's are the same compare; end can only be true with cur == last.
  //
  // Source: the file, its text, the values decoded ahead, the line count and the messages; laid
  // out in the library's own sources.
  struct Source;

  // Where Advance leaves the enumeration: the current value, the last one decoded ahead, and
  // whether it ended.
  struct Step {
    const int* cur;
    const int* last;
    bool end;
  };

  // A new source and where its enumeration starts, from Open.
  struct Opened {
    Source* src;
    const int* at;
  };
  explicit Enor(Opened o) : src(o.src), cur(o.at), last(o.at) {}

  // Out of line, so that the inline constructor and destructor stay small enough to be inlined
  // into any caller, even one run once such as main, which then never gives the step away.
  static Opened Open(const std::string& filename);
  static Step Advance(Source* s, const int* at);  // s may be null: moved from
  static void Delete(Source* s) noexcept;         // s may be null
  static const std::string& ErrorOf(const Source* s) noexcept;
  static std::error_code CodeOf(const Source* s) noexcept;
  static std::uint64_t LineOf(const Source* s) noexcept;

  // The state of a moved-from enumerator: ended, with no source.
  void Clear() noexcept {
    src = nullptr;
    cur = last = &kNone;
    end = true;
  }
  static const int kNone;  // what Current gives once moved from

  Source* src;      // owned: made by Open, deleted by Delete
  const int* cur;   // the current value: in the source's values ahead, or its last one
  const int* last;  // the last value decoded ahead: Next moves cur up to it
  bool end = false;
};

}  // namespace maxelem

namespace std {
template <>
struct is_error_code_enum<maxelem::errc> : true_type {};
}  // namespace std

#endif  // C++20
