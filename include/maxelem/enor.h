// maxelem::Enor: enumerates the whitespace-separated 32-bit integers of a text file, one at a time.
#pragma once

#if __cplusplus < 202002L && !(defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)
#error "<maxelem/enor.h> needs C++20 or later (-std=c++20, /std:c++20)"
#else  // the rest, only then, so that the error above is the only one

#include <maxelem/export.h>
#include <maxelem/version.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>

/// Everything in an inline namespace named after the major version, v2: a caller built against
/// another major version's header fails to link rather than meeting functions of the same names
/// that do something else.
namespace maxelem {
inline namespace v2 {

/// Why an enumeration stopped at a word, as Enor::Code gives it; a file that cannot be opened or
/// read gives the system's error instead. An error condition: `e.Code() == errc::out_of_range`
/// holds for a code made in any object of the process, each of which may have a category() of
/// its own (a static library linked into several shared objects).
enum class errc {
  not_an_integer = 1,  // the word is not an optional sign and decimal digits
  out_of_range = 2,    // the word is an integer outside -2147483648..2147483647
};

/// The category of errc: named "maxelem", its messages the program's ("not an integer"). It
/// takes any category of that name for its own, by the code's value, and gives the standard's
/// conditions std::errc::invalid_argument and std::errc::result_out_of_range as its codes'
/// default conditions.
MAXELEM_API const std::error_category& category() noexcept;

MAXELEM_INLINE inline std::error_condition make_error_condition(errc e) noexcept {
  return {static_cast<int>(e), category()};
}
/// A code of this object's category(); compare codes with errc, which works across objects.
MAXELEM_INLINE inline std::error_code make_error_code(errc e) noexcept {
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
/// moved-from one is ended, as after a clean end of no values. The file (or the caller's stream)
/// is let go as soon as the enumeration ends.
///
/// Only allocation throws, and a caller's stream that is made to throw. If First or Next throws,
/// the enumerator has ended: End is true, Current is the value before, and Code and Error say
/// why (a word's failure where one was being reported, else an error of memory or of reading).
/// In a library built without exceptions nothing throws: an allocation of its own that fails
/// ends the enumeration with std::errc::not_enough_memory.
class Enor {
 public:
  /// The characters of the system's file names, as std::filesystem::path holds them.
#ifdef _WIN32
  using PathChar = wchar_t;
#else
  using PathChar = char;
#endif
  /// An enumerator of nothing, ended as after a clean end of no values, until another is
  /// assigned to it: for a member or a variable filled in later.
  MAXELEM_INLINE Enor() noexcept : src(nullptr), cur(&kNone), last(&kNone), end(true) {}
  /// Opens `filename` for reading; reads nothing yet. A file that cannot be opened shows as an
  /// enumeration that ends at once, with the reason in Error() and Code() from now on.
  MAXELEM_INLINE explicit Enor(const std::string& filename) : Enor(Open(filename)) {}
  /// The same for a std::filesystem::path, as the system names files: on Windows, wide, so that
  /// a name in any script opens. Messages show it in UTF-8. A path alone, not what converts to
  /// one, so that a name as a string or a literal takes the constructor above, as it always has:
  /// a type with a path's native() name in the system's characters, so that this header needs no
  /// <filesystem>.
  template <class Path>
  requires std::same_as<typename Path::value_type, PathChar> && requires(const Path& p) {
    { p.native() } -> std::same_as<const std::basic_string<PathChar>&>;
    p.root_path();
  }
  MAXELEM_INLINE explicit Enor(const Path& file)
      : Enor(OpenPath(file.native().data(), file.native().size())) {}
  /// Enumerates `in` from where it is, which the caller owns and keeps alive as long as this
  /// enumerator reads it, with `name` for messages. A byte-order mark is taken where the reading
  /// starts, and lines are counted from there. A stream that has already failed ends the
  /// enumeration at once, as a file that cannot be opened does.
  MAXELEM_INLINE explicit Enor(std::istream& in, const std::string& name = "stream")
      : Enor(Open(in, name)) {}
  /// Enumerates the caller's text in place, with no copy: `text` must stay valid and unchanged
  /// as long as this enumerator reads it. A std::string_view alone, so that a string or a
  /// literal still names a file; the same rules, marks, UTF-16, codes and lines as a file's, with
  /// `name` for messages.
  template <class Text>
  requires std::same_as<Text, std::string_view> MAXELEM_INLINE explicit Enor(
      Text text, const std::string& name = "memory")
      : Enor(Open(text, name)) {}
  Enor(const Enor&) = delete;
  Enor& operator=(const Enor&) = delete;
  MAXELEM_INLINE Enor(Enor&& other) noexcept
      : src(other.src), cur(other.cur), last(other.last), end(other.end) {
    other.Clear();
  }
  MAXELEM_INLINE Enor& operator=(Enor&& other) noexcept {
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
  MAXELEM_INLINE ~Enor() { Delete(src); }

  /// Starts the enumeration: reads the first value, exactly as Next does. It starts it once:
  /// called again, it reads on, as Next does.
  MAXELEM_INLINE void First() { Next(); }
  /// Reads the next value. End turns true on a read that finds no further value or that fails.
  /// Values are decoded a batch at a time; the common step only moves on to the next of them.
  MAXELEM_INLINE void Next() {
    if (cur != last) [[likely]] {
      ++cur;
    } else {
      const Step s = Advance(src, cur);
      cur = s.cur;
      last = s.last;
      end = s.end;
      if (s.thrown) [[unlikely]] {
        Rethrow(src);
      }
    }
  }
  /// The value of the latest successful read; kept unchanged once End is true.
  MAXELEM_INLINE int Current() const noexcept { return *cur; }
  /// True once a read found no further value or failed; Error tells which.
  MAXELEM_INLINE bool End() const noexcept { return cur == last && end; }
  /// Empty while the enumeration is sound; once it stopped at a failure, the message, in the form
  /// "FILE: what" or "FILE:LINE: what: 'WORD'".
  MAXELEM_INLINE const std::string& Error() const noexcept { return ErrorOf(src); }
  /// Empty while the enumeration is sound and after a clean end; once it stopped at a failure,
  /// the system's error for a file that cannot be opened or read, or errc for a word.
  MAXELEM_INLINE std::error_code Code() const noexcept { return CodeOf(src); }
  /// The line, from 1, of the word that ended the enumeration; 0 where no word failed.
  MAXELEM_INLINE std::uint64_t Line() const noexcept { return LineOf(src); }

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

  // Where Advance leaves the enumeration: the current value, the last one decoded ahead, whether
  // it ended, and whether that was by an exception, which Rethrow then throws on.
  struct Step {
    const int* cur;
    const int* last;
    bool end;
    bool thrown;
  };

  // A new source and where its enumeration starts, from Open.
  struct Opened {
    Source* src;
    const int* at;
  };
  MAXELEM_INLINE explicit Enor(Opened o) : src(o.src), cur(o.at), last(o.at) {}

  // Out of line, so that the inline constructor and destructor stay small enough to be inlined
  // into any caller, even one run once such as main, which then never gives the step away.
  static MAXELEM_API Opened Open(const std::string& filename);
  static MAXELEM_API Opened OpenPath(const PathChar* name, std::size_t size);
  static MAXELEM_API Opened Open(std::istream& in, const std::string& name);
  static MAXELEM_API Opened Open(std::string_view text, const std::string& name);
  static MAXELEM_API Step Advance(Source* s, const int* at);  // s may be null: moved from
  [[noreturn]] static MAXELEM_API void Rethrow(Source* s);    // the exception Advance caught
  static MAXELEM_API void Delete(Source* s) noexcept;         // s may be null
  static MAXELEM_API const std::string& ErrorOf(const Source* s) noexcept;
  static MAXELEM_API std::error_code CodeOf(const Source* s) noexcept;
  static MAXELEM_API std::uint64_t LineOf(const Source* s) noexcept;

  // The state of a moved-from enumerator: ended, with no source.
  MAXELEM_INLINE void Clear() noexcept {
    src = nullptr;
    cur = last = &kNone;
    end = true;
  }
  static MAXELEM_API const int kNone;  // what Current gives once moved from

  Source* src;      // owned: made by Open, deleted by Delete
  const int* cur;   // the current value: in the source's values ahead, or its last one
  const int* last;  // the last value decoded ahead: Next moves cur up to it
  bool end = false;
};

}  // namespace v2
}  // namespace maxelem

namespace std {
template <>
struct is_error_condition_enum<maxelem::errc> : true_type {};
}  // namespace std

#endif  // C++20
