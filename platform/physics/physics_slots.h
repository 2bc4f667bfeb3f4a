#pragma once
// Generational slot table behind the physics ids (internal to platform/physics).
//
// Entries live in a vector and are found by index; a slot's generation is bumped when its entry
// is erased, so ids made before the erase no longer match. Freed slots are reused last-in
// first-out. Generations skip 0, which marks never-issued ids.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace fc::physics_detail {

template <class T>
class SlotTable {
 public:
  struct Ref {
    uint32_t index;
    uint32_t generation;
  };

  Ref insert(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = uint32_t(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.value.emplace(std::move(value));
    ++live_;
    return {index, slot.generation};
  }

  T* find(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    Slot& slot = slots_[index];
    return slot.value && slot.generation == generation ? &*slot.value : nullptr;
  }
  const T* find(uint32_t index, uint32_t generation) const {
    return const_cast<SlotTable*>(this)->find(index, generation);
  }

  /// Destroys the entry; false if the ref was already stale.
  bool erase(uint32_t index, uint32_t generation) {
    if (!find(index, generation)) return false;
    Slot& slot = slots_[index];
    slot.value.reset();
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    free_.push_back(index);
    --live_;
    return true;
  }

  size_t size() const { return live_; }

  template <class F>
  void forEach(F&& f) {
    for (uint32_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].value) f(Ref{i, slots_[i].generation}, *slots_[i].value);
    }
  }

 private:
  struct Slot {
    std::optional<T> value;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace fc::physics_detail
