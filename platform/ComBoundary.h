// The one place where C++ exceptions stop at a COM method, a window procedure
// or a dialog procedure: the body runs inside, and what it throws becomes an
// HRESULT (E_OUTOFMEMORY for a failed allocation, E_FAIL for anything else).
#pragma once

#include <windows.h>

#include <new>
#include <type_traits>
#include <utility>

namespace Base {

// Runs body() and returns its HRESULT; an exception becomes the HRESULT above.
//   return Base::ComBoundary([&] { ...; return S_OK; });
template <typename Body>
HRESULT ComBoundary(Body&& body) noexcept {
  static_assert(std::is_same_v<std::invoke_result_t<Body&>, HRESULT>,
                "the body of a COM boundary returns an HRESULT");
  try {
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// For bodies that return some other result (an LRESULT, a BOOL): the given
// fallback when they throw.
template <typename Result, typename Body>
Result NoThrowBoundary(Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return fallback;
  }
}

}  // namespace Base
