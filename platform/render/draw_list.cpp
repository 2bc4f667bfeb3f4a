/*
 * Empties a frame's shapes and UI items before the next.
 */
#include "platform/render/draw_list.h"

namespace fc {

void DrawList::clear() {
  shapes.clear();
  ui.clear();
}

}  // namespace fc
