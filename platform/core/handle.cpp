#include "platform/core/handle.h"

namespace fc {
namespace {

struct Slot {
  HandleTarget* target = nullptr;
  uint32_t generation = 1;
};

struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
  std::vector<uint32_t> freeList;
};

SlotTable& table() {
  static SlotTable t;
  return t;
}

}  // namespace

HandleTarget::HandleTarget() {
  SlotTable& t = table();
  if (!t.freeList.empty()) {
    index_ = t.freeList.back();
    t.freeList.pop_back();
  } else {
    index_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index_].target = this;
  generation_ = t.slots[index_].generation;
}

HandleTarget::~HandleTarget() {
  SlotTable& t = table();
  Slot& s = t.slots[index_];
  s.target = nullptr;
  ++s.generation;
  t.freeList.push_back(index_);
}

namespace detail {
HandleTarget* lookupHandle(uint32_t index, uint32_t generation) {
  const SlotTable& t = table();
  if (index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == generation ? s.target : nullptr;
}
}  // namespace detail

}  // namespace fc
