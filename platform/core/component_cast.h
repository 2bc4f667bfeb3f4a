#pragma once
// componentCast<T>: "is this component a T?" by a small integer type id instead of RTTI.
//
// dynamic_cast walks the class hierarchy comparing type names (strcmp) on every call; the
// component look-ups of every frame (getComponent<T>, the UI's hit tests, the draw
// collector) made that a third of the frame. Here each component's dynamic type gets a dense
// row number once (when it is added to an object), each asked-for type T a dense column, and
// the answer of one dynamic_cast per (row, column) pair - no, or the offset of the T inside
// the component - is kept in a table. Later look-ups are two array reads. Works for any T a
// dynamic_cast would find (bases, interfaces mixed in beside Component). Main thread only,
// like every component call.
#include <climits>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"

namespace fc {
namespace cast_detail {

inline constexpr std::int32_t kUnknown = INT32_MAX;
inline constexpr std::int32_t kNotA = INT32_MIN;

/// table[row][column]: kUnknown, kNotA or the byte offset of the T in the component.
inline std::vector<std::vector<std::int32_t>> g_table;
int newColumn();
/// Records the answer of one dynamic_cast for later look-ups.
void remember(int row, int column, std::int32_t answer);

template <class T>
int columnOf() {
  static const int column = newColumn();
  return column;
}

}  // namespace cast_detail

/// The component as a T, or nullptr; the same answer as dynamic_cast<T*>.
template <class T>
T* componentCast(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    const int row = c->castRow();
    const int column = cast_detail::columnOf<std::remove_cv_t<T>>();
    const auto& table = cast_detail::g_table;
    if (static_cast<size_t>(row) < table.size()) {
      const auto& answers = table[static_cast<size_t>(row)];
      if (static_cast<size_t>(column) < answers.size()) {
        const std::int32_t a = answers[static_cast<size_t>(column)];
        if (a == cast_detail::kNotA) return nullptr;
        if (a != cast_detail::kUnknown) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + a);
      }
    }
    T* t = dynamic_cast<T*>(c);
    const std::int32_t answer =
        t ? static_cast<std::int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c))
          : cast_detail::kNotA;
    cast_detail::remember(row, column, answer);
    return t;
  }
}

template <class T>
const T* componentCast(const Component* c) {
  return componentCast<const T>(const_cast<Component*>(c));
}

}  // namespace fc
