// maxelem::values: the values of an enumeration as a view, for a range-for and the std::ranges
// algorithms and views.
#pragma once

#include "enor.h"  // <maxelem/enor.h>, beside this header

#if __cplusplus >= 202002L || (defined(_MSVC_LANG) && _MSVC_LANG >= 202002L)

#include <iterator>
#include <ranges>
#include <utility>

// Marks a parameter that the result refers to, for compilers that warn of a result that outlives
// its object (Clang's lifetimebound, MSVC's). Undefined again at the end of this header.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define MAXELEM_LIFETIMEBOUND [[clang::lifetimebound]]
#elif __has_cpp_attribute(msvc::lifetimebound)
#define MAXELEM_LIFETIMEBOUND [[msvc::lifetimebound]]
#endif
#endif
#ifndef MAXELEM_LIFETIMEBOUND
#define MAXELEM_LIFETIMEBOUND
#endif

namespace maxelem {
inline namespace v2 {

/// The values of an enumeration as an input view, for a range-for and the std::ranges
/// algorithms and views: `for (int v : maxelem::values(e))`. Its begin() starts the enumeration
/// with First, once, as a stream's view starts reading; its iterator's ++ is Next, its * is
/// Current, and it meets std::default_sentinel once End is true. The view only refers to the
/// enumerator, which must outlive it; Error and Code then say how the walk ended.
class Values {
 public:
  class iterator {
   public:
    using iterator_concept = std::input_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;

    MAXELEM_INLINE iterator() noexcept : e_(nullptr) {}
    MAXELEM_INLINE explicit iterator(Enor& e MAXELEM_LIFETIMEBOUND) noexcept : e_(&e) {}
    MAXELEM_INLINE int operator*() const noexcept { return e_->Current(); }
    MAXELEM_INLINE iterator& operator++() {
      e_->Next();
      return *this;
    }
    MAXELEM_INLINE void operator++(int) { e_->Next(); }
    MAXELEM_INLINE friend bool operator==(const iterator& i, std::default_sentinel_t) noexcept {
      return i.e_->End();
    }

   private:
    Enor* e_;
  };

  MAXELEM_INLINE Values() noexcept : e_(nullptr) {}
  MAXELEM_INLINE explicit Values(Enor& e MAXELEM_LIFETIMEBOUND) noexcept : e_(&e) {}
  MAXELEM_INLINE iterator begin() {
    e_->First();
    return iterator(*e_);
  }
  MAXELEM_INLINE std::default_sentinel_t end() const noexcept { return {}; }

 private:
  Enor* e_;
};

/// The same view over an enumerator of its own, moved into it: `values(Enor("in.txt"))`,
/// `values(std::move(e))`, which can be returned from a function or kept. Moving the view moves
/// the enumerator (its iterators then refer to the moved-from view's); base() is the enumerator,
/// for Error, Code and Line after the walk.
class OwningValues {
 public:
  MAXELEM_INLINE OwningValues() noexcept = default;
  MAXELEM_INLINE explicit OwningValues(Enor&& e) noexcept : e_(std::move(e)) {}
  MAXELEM_INLINE Values::iterator begin() {
    e_.First();
    return Values::iterator(e_);
  }
  MAXELEM_INLINE std::default_sentinel_t end() const noexcept { return {}; }
  MAXELEM_INLINE const Enor& base() const& noexcept { return e_; }
  MAXELEM_INLINE Enor base() && noexcept { return std::move(e_); }

 private:
  Enor e_;
};

/// The values of `e` as a view that refers to it; see Values.
MAXELEM_INLINE inline Values values(Enor& e MAXELEM_LIFETIMEBOUND) noexcept { return Values(e); }
/// The values of an enumerator given by value, in a view that owns it; see OwningValues.
MAXELEM_INLINE inline OwningValues values(Enor&& e) noexcept { return OwningValues(std::move(e)); }

}  // namespace v2
}  // namespace maxelem

template <>
inline constexpr bool std::ranges::enable_view<maxelem::Values> = true;
template <>
inline constexpr bool std::ranges::enable_view<maxelem::OwningValues> = true;

#undef MAXELEM_LIFETIMEBOUND

#endif  // C++20
