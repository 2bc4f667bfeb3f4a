#pragma once
// `firecrew --check-content`: validates every level scene of the build list beyond what the
// loader checks (references resolve, values have the right types): the level manager's required
// references are set, the mother stands where the take order needs her, every thing of the
// take order and every destination the crew uses (exit, stretchers, cushion spot, waypoint,
// fire targets) is reachable on the navigation mesh from where the crew appears, within the
// distance at which the crew counts an arrival, the fixed points agree, and every popup has a
// control that closes it or a timer.
#include <ostream>
#include <vector>

#include "platform/core/engine.h"

namespace fc {

/// Writes one line `scene: object: what is wrong` per problem; returns how many there were.
int checkContent(const std::vector<BuildEntry>& entries, std::ostream& out);

}  // namespace fc
