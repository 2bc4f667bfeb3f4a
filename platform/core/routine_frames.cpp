// Free lists of coroutine frames by size class. The engine runs routines on the main thread
// only, but the lists are per thread so that a test or tool starting routines elsewhere is
// still safe. The lists are trivially destructible on purpose: a routine may end while the
// statics are being torn down at exit, after any thread-local destructor would have run.
#include <array>
#include <new>

#include "platform/core/routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define FC_ROUTINE_FRAMES_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FC_ROUTINE_FRAMES_FROM_HEAP 1
#endif
#endif

namespace fc::routine_frames {
namespace {

constexpr std::size_t kGrain = 64;       // bytes between size classes
constexpr std::size_t kLargest = 2048;   // frames above this always use the heap
constexpr std::size_t kClasses = kLargest / kGrain;

struct Spare {
  Spare* next;
};

thread_local std::array<Spare*, kClasses> t_heads{};

// 1-based size class (0: not pooled).
std::size_t classOf(std::size_t size) {
#ifdef FC_ROUTINE_FRAMES_FROM_HEAP
  (void)size;
  return 0;
#else
  return size == 0 || size > kLargest ? 0 : (size + kGrain - 1) / kGrain;
#endif
}

}  // namespace

void* allocate(std::size_t size) {
  const std::size_t c = classOf(size);
  if (c == 0) return ::operator new(size);
  Spare*& head = t_heads[c - 1];
  if (Spare* s = head) {
    head = s->next;
    return s;
  }
  return ::operator new(c * kGrain);
}

void release(void* frame, std::size_t size) noexcept {
  const std::size_t c = classOf(size);
  if (c == 0) {
    ::operator delete(frame);
    return;
  }
  Spare*& head = t_heads[c - 1];
  head = new (frame) Spare{head};
}

}  // namespace fc::routine_frames
