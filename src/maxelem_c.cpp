// The C interface: each function over an Enor, with every exception caught and turned into a
// code, and every null handle or pointer refused, so that nothing but a code crosses into C.
#include <maxelem/maxelem.h>

#include <cerrno>
#include <new>  // std::nothrow, std::bad_alloc
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <filesystem>
#include <string_view>
#endif

#include <maxelem/enor.h>

#include "exceptions.h"

static_assert(MAXELEM_NOT_AN_INTEGER == static_cast<int>(maxelem::errc::not_an_integer));
static_assert(MAXELEM_OUT_OF_RANGE == static_cast<int>(maxelem::errc::out_of_range));

struct maxelem_enor {
  maxelem::Enor e;
};

namespace {

// A code as C sees it: errc's value for a word's, the system's error negated, 0 for none.
int CodeOf(const std::error_code& code) noexcept {
  if (!code) return 0;
  if (code.category() == std::generic_category()) return -code.value();
  if (code == maxelem::errc::not_an_integer) return MAXELEM_NOT_AN_INTEGER;
  if (code == maxelem::errc::out_of_range) return MAXELEM_OUT_OF_RANGE;
  return -EIO;
}

// Runs f, giving what it returns, or the code of what it threw: memory's for an allocation, a
// read error for anything else (a caller's stream of the C++ interface cannot reach here).
// Without exceptions the enumerator itself ends with memory's code, and f is run as it is.
template <class F>
int Guarded(F f) noexcept {
#if MAXELEM_EXCEPTIONS
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return -ENOMEM;
  } catch (...) {
    return -EIO;
  }
#else
  return f();
#endif
}

// A new handle over the enumerator that make() gives, in *out (null so far), and its code; no
// handle when memory runs out for it.
template <class Make>
int Open(maxelem_enor** out, Make make) noexcept {
  return Guarded([&] {
    *out = new (std::nothrow) maxelem_enor{make()};
    return *out != nullptr ? CodeOf((*out)->e.Code()) : -ENOMEM;
  });
}

// A step of the enumeration; after a throw it has ended, with its code set. Before the end there
// is no code, so the common step asks for none.
template <class Step>
int Read(maxelem_enor* h, Step step) noexcept {
  if (h == nullptr) return -EINVAL;
  const int thrown = Guarded([&] {
    step(h->e);
    return 0;
  });
  if (!h->e.End()) [[likely]] {
    return 0;
  }
  const int code = CodeOf(h->e.Code());
  return code != 0 ? code : thrown;
}

}  // namespace

extern "C" {

int maxelem_open(const char* name, maxelem_enor** out) {
  if (out == nullptr) return -EINVAL;
  *out = nullptr;
  if (name == nullptr) return -EINVAL;
#ifdef _WIN32
  // As UTF-8, whatever the code page: through the wide form of its path.
  std::filesystem::path path;
  const int converted = Guarded([&] {
    path = std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(name)));
    return 0;
  });
  if (converted != 0) return converted == -ENOMEM ? converted : -EILSEQ;
  return Open(out, [&] { return maxelem::Enor(path); });
#else
  return Open(out, [&] { return maxelem::Enor(std::string(name)); });
#endif
}

int maxelem_open_memory(const char* data, size_t size, const char* name, maxelem_enor** out) {
  if (out == nullptr) return -EINVAL;
  *out = nullptr;
  if (data == nullptr || name == nullptr) return -EINVAL;
  return Open(out, [&] { return maxelem::Enor(std::string_view(data, size), std::string(name)); });
}

#ifdef _WIN32
int maxelem_open_wide(const wchar_t* name, maxelem_enor** out) {
  if (out == nullptr) return -EINVAL;
  *out = nullptr;
  if (name == nullptr) return -EINVAL;
  return Open(out, [&] { return maxelem::Enor(std::filesystem::path(name)); });
}
#endif

int maxelem_first(maxelem_enor* e) {
  return Read(e, [](maxelem::Enor& en) { en.First(); });
}

int maxelem_next(maxelem_enor* e) {
  return Read(e, [](maxelem::Enor& en) { en.Next(); });
}

int maxelem_read(maxelem_enor* e, int* values, size_t room, size_t* got) {
  if (e == nullptr || values == nullptr || got == nullptr) return -EINVAL;
  std::size_t n = 0;  // outside the step, so that what was read counts after a throw too
  const int code = Read(e, [&](maxelem::Enor& en) {
    for (; n < room; ++n) {
      en.Next();
      if (en.End()) break;
      values[n] = en.Current();
    }
  });
  *got = n;
  return code;
}

int maxelem_end(const maxelem_enor* e) {
  if (e == nullptr) return -EINVAL;
  return e->e.End() ? 1 : 0;
}

int maxelem_current(const maxelem_enor* e, int* value) {
  if (e == nullptr || value == nullptr) return -EINVAL;
  *value = e->e.Current();
  return 0;
}

int maxelem_code(const maxelem_enor* e) {
  if (e == nullptr) return -EINVAL;
  return CodeOf(e->e.Code());
}

int maxelem_line(const maxelem_enor* e, uint64_t* line) {
  if (e == nullptr || line == nullptr) return -EINVAL;
  *line = e->e.Line();
  return 0;
}

int maxelem_message(const maxelem_enor* e, const char** message) {
  if (e == nullptr || message == nullptr) return -EINVAL;
  *message = e->e.Error().c_str();
  return 0;
}

void maxelem_close(maxelem_enor* e) { delete e; }

}  // extern "C"
