#pragma once
// <coroutine>, or the older <experimental/coroutine> of a standard library that has only that
// (emscripten's libc++), with its names brought into std.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
