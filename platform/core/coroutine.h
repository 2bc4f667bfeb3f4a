#pragma once
// The coroutine types the engine's routines use, from <coroutine> where the standard library
// has it and from <experimental/coroutine> where it is older (the browser build's libc++ 13).
// Everything else names them through fc::co, never through std directly.
#if __has_include(<coroutine>)
#include <coroutine>
namespace fc::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace fc::co
#else
#include <experimental/coroutine>
namespace fc::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace fc::co
#endif
