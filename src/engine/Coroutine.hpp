#pragma once

// The browser build's C++ library (clang 14's libc++) has coroutines only under
// std::experimental; the compiler accepts C++20 coroutines through them. The rest of the engine
// names std::coroutine_handle and friends as usual.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
