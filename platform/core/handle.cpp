#include "platform/core/handle.h"

#include <vector>

namespace fc {
namespace {

using detail::HandleSlot;

struct SlotTable {
  std::vector<HandleSlot> slots{HandleSlot{}};  // slot 0 is the null handle
  std::vector<uint32_t> freeList;
};

SlotTable& table() {
  // Never destroyed: handles may still be read while static objects go away at exit.
  static SlotTable& t = *new SlotTable;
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
    t.slots.push_back(HandleSlot{});
    detail::g_handleSlots = t.slots.data();
    detail::g_handleSlotCount = static_cast<uint32_t>(t.slots.size());
  }
  t.slots[index_].target = this;
  generation_ = t.slots[index_].generation;
}

HandleTarget::~HandleTarget() {
  SlotTable& t = table();
  HandleSlot& s = t.slots[index_];
  s.target = nullptr;
  ++s.generation;
  t.freeList.push_back(index_);
}

}  // namespace fc
