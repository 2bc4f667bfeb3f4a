#include "platform/core/component_cast.h"

#include <typeindex>
#include <unordered_map>

namespace fc {
namespace cast_detail {

int newColumn() {
  static int next = 0;
  return next++;
}

void remember(int row, int column, std::int32_t answer) {
  auto& t = g_table;
  if (t.size() <= static_cast<size_t>(row)) t.resize(static_cast<size_t>(row) + 1);
  auto& answers = t[static_cast<size_t>(row)];
  // Grown in steps, so a new asked-for type costs an allocation now and then, not every time.
  if (answers.size() <= static_cast<size_t>(column)) answers.resize(static_cast<size_t>(column) + 16, kUnknown);
  answers[static_cast<size_t>(column)] = answer;
}

}  // namespace cast_detail

int Component::castRowOf(const std::type_info& dynamicType) {
  static std::unordered_map<std::type_index, int> rows;
  auto [it, added] = rows.try_emplace(std::type_index(dynamicType), static_cast<int>(rows.size()));
  return it->second;
}

}  // namespace fc
