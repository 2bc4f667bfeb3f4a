#pragma once
// NavSettings: how a level's walkable boxes become its navigation mesh (one per level).
//
// The fields mirror NavBuildSettings (see nav_mesh.h for units, ranges and costs); the
// defaults suit crew members (radius 0.4 m, height 1.8 m) in buildings with ~4 m storeys.
// Without a NavSettings the defaults are used; with several loaded, the first one enabled
// wins. Enabling or disabling one rebuilds the mesh; after editing the fields of an enabled
// one call NavigationSystem::markMeshDirty(). Out-of-range values fail the build with one
// warning and the previous mesh stays.
#include "platform/core/component.h"
#include "platform/nav/nav_mesh.h"

namespace fc {

class NavSettings : public Component {
 public:
  float cellSize = NavBuildSettings{}.cellSize;
  float cellHeight = NavBuildSettings{}.cellHeight;
  float agentRadius = NavBuildSettings{}.agentRadius;
  float agentHeight = NavBuildSettings{}.agentHeight;
  float agentMaxClimb = NavBuildSettings{}.agentMaxClimb;
  float agentMaxSlope = NavBuildSettings{}.agentMaxSlope;
  float regionMinSize = NavBuildSettings{}.regionMinSize;
  float regionMergeSize = NavBuildSettings{}.regionMergeSize;
  float edgeMaxLen = NavBuildSettings{}.edgeMaxLen;
  float edgeMaxError = NavBuildSettings{}.edgeMaxError;
  NavPartition partition = NavBuildSettings{}.partition;
  int maxVertsPerPoly = NavBuildSettings{}.maxVertsPerPoly;
  float detailSampleDist = NavBuildSettings{}.detailSampleDist;
  float detailSampleMaxError = NavBuildSettings{}.detailSampleMaxError;
  float tileSize = NavBuildSettings{}.tileSize;
  int buildThreads = NavBuildSettings{}.buildThreads;

  NavBuildSettings buildSettings() const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace fc
