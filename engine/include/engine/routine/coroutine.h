// engine/routine/coroutine.h — the one place the project includes the coroutine library.
//
// GCC's library has <coroutine>; the web toolchain's older C++ library only has
// <experimental/coroutine> (the compiler itself supports coroutines). In that case the names the
// engine uses are brought into std so that every other file can write std::coroutine_handle etc.
// Include this header instead of <coroutine> everywhere.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#error "No coroutine support in this C++ library"
#endif
