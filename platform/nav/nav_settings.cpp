/*
 * Lets a component in the level carry the navigation build settings. It puts itself on
 * NavigationSystem's list when enabled and takes itself off when disabled, and a rebuild asks the
 * chosen one for a plain NavBuildSettings value. The registrations at the end make the enum names
 * and the fields known to the type registry.
 */
#include "platform/nav/nav_settings.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/nav/navigation_system.h"

namespace fc {

// Copies field by field, so a new setting needs a line here as well as in the registration below;
// without it the build would keep the default whatever the component says.
NavBuildSettings NavSettings::buildSettings() const {
  NavBuildSettings s;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentMaxClimb = agentMaxClimb;
  s.agentMaxSlope = agentMaxSlope;
  s.regionMinSize = regionMinSize;
  s.regionMergeSize = regionMergeSize;
  s.edgeMaxLen = edgeMaxLen;
  s.edgeMaxError = edgeMaxError;
  s.partition = partition;
  s.maxVertsPerPoly = maxVertsPerPoly;
  s.detailSampleDist = detailSampleDist;
  s.detailSampleMaxError = detailSampleMaxError;
  s.tileSize = tileSize;
  s.buildThreads = buildThreads;
  return s;
}

void NavSettings::onEnable() { engine().system<NavigationSystem>().addSettings(*this); }

// The lookup can give null, and then there is no list to leave.
void NavSettings::onDisable() {
  if (NavigationSystem* nav = engine().findSystem<NavigationSystem>()) nav->removeSettings(*this);
}

// These are the two values the tile builder's switch handles; with another one its regions step
// would fail.
FC_REGISTER_ENUM(NavPartition, {{"Watershed", NavPartition::Watershed}, {"Monotone", NavPartition::Monotone}});

FC_REGISTER_COMPONENT(NavSettings) {
  type.field("cellSize", &NavSettings::cellSize)
      .field("cellHeight", &NavSettings::cellHeight)
      .field("agentRadius", &NavSettings::agentRadius)
      .field("agentHeight", &NavSettings::agentHeight)
      .field("agentMaxClimb", &NavSettings::agentMaxClimb)
      .field("agentMaxSlope", &NavSettings::agentMaxSlope)
      .field("regionMinSize", &NavSettings::regionMinSize)
      .field("regionMergeSize", &NavSettings::regionMergeSize)
      .field("edgeMaxLen", &NavSettings::edgeMaxLen)
      .field("edgeMaxError", &NavSettings::edgeMaxError)
      .field("partition", &NavSettings::partition)
      .field("maxVertsPerPoly", &NavSettings::maxVertsPerPoly)
      .field("detailSampleDist", &NavSettings::detailSampleDist)
      .field("detailSampleMaxError", &NavSettings::detailSampleMaxError)
      .field("tileSize", &NavSettings::tileSize)
      .field("buildThreads", &NavSettings::buildThreads);
}

}  // namespace fc
