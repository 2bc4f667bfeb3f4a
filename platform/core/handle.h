#pragma once
// Weak handles to engine-owned things (scene objects, components).
//
// A handle is an index into one process-wide slot table plus the slot's generation. The
// target registers itself when it is constructed and releases its slot when destroyed, which
// bumps the generation, so every handle to it reads as empty from then on. Nothing else holds
// raw pointers across frames. Main thread only.
#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace fc {

/// Base of everything a Handle can point at.
class HandleTarget {
 public:
  HandleTarget();
  HandleTarget(const HandleTarget&) = delete;
  HandleTarget& operator=(const HandleTarget&) = delete;
  virtual ~HandleTarget();

  uint32_t handleIndex() const { return index_; }
  uint32_t handleGeneration() const { return generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

namespace detail {
struct HandleSlot {
  HandleTarget* target = nullptr;
  uint32_t generation = 1;
};
// The slot table's storage, published by the table whenever it grows, so that a lookup (many
// per frame) is two array reads inlined at the caller. Empty until the first target exists.
inline const HandleSlot* g_handleSlots = nullptr;
inline uint32_t g_handleSlotCount = 0;

inline HandleTarget* lookupHandle(uint32_t index, uint32_t generation) {
  if (index >= g_handleSlotCount) return nullptr;
  const HandleSlot& s = g_handleSlots[index];
  return s.generation == generation ? s.target : nullptr;
}
}  // namespace detail

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* target) {  // NOLINT: implicit on purpose, handles stand in for pointers
    if (target) {
      index_ = target->handleIndex();
      generation_ = target->handleGeneration();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : Handle(other.get()) {}

  /// The target, or nullptr once it has been destroyed (or if the handle was never set).
  T* get() const {
    if (index_ == 0) return nullptr;
    return static_cast<T*>(detail::lookupHandle(index_, generation_));
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "handle is empty: its target was destroyed or never set; test it with `if (handle)` first");
    return p;
  }
  T& operator*() const { return *operator->(); }
  void reset() { index_ = generation_ = 0; }
  bool isSet() const { return index_ != 0; }  ///< set once, even if the target is gone now

  friend bool operator==(const Handle& a, const Handle& b) {
    return a.index_ == b.index_ && a.generation_ == b.generation_;
  }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// Handle<Base> to Handle<Derived>, empty when the target is not a Derived.
template <class To, class From>
Handle<To> handleCast(const Handle<From>& h) {
  return Handle<To>(dynamic_cast<To*>(h.get()));
}

}  // namespace fc
