#pragma once
// Fills a DrawList from the running scenes: the main camera, every visible ShapeVisual, and
// the UI of every active canvas. Plain data only; the Renderer draws it.
#include "platform/core/engine.h"
#include "platform/render/draw_list.h"

namespace fc {

/// Appends the frame's 3D shapes and UI to `list` (cleared first).
void collectDrawList(Engine& engine, DrawList& list);

}  // namespace fc
