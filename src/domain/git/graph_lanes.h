#pragma once

#include "domain/git/git_lines.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace selvor::git {

// (lane, colour); the view maps colours to its palette.
struct LaneColor {
  std::uint64_t lane = 0;
  std::uint64_t color = 0;
  bool operator==(const LaneColor &) const = default;
};

struct GraphRow {
  // Lanes that pass the row without ending in it.
  std::vector<LaneColor> through;
  // Lanes that end in this commit; the first is its own. Empty for a branch tip.
  std::vector<LaneColor> incoming;
  // For each parent in order, the lane that leads to it below the row.
  std::vector<LaneColor> parent_lanes;
  std::uint64_t lane = 0;
  std::uint64_t color = 0;
  bool operator==(const GraphRow &) const = default;
};

// One row per commit, newest first as git's topological order gives them.
std::vector<GraphRow> layout_graph_lanes(const std::vector<GraphCommit> &commits);

} // namespace selvor::git
