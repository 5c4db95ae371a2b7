/*
 * Walks the commits once, keeping a list of lanes in which an occupied slot names the commit hash
 * it waits for. A commit ends the lanes waiting for it, the others pass by, and its parents then
 * reserve lanes for later rows. Children must therefore come before their parents.
 */
#include "domain/git/graph_lanes.h"

#include <optional>
#include <string_view>

namespace selvor::git {
namespace {

struct Slot {
  std::string_view waits_for;
  std::uint64_t color = 0;
};
using Lanes = std::vector<std::optional<Slot>>;

// `not_this` is the commit's own lane, kept from a merge's further parents even when it is free; a
// result past the end makes the caller grow the list.
std::size_t first_empty(const Lanes &lanes, std::optional<std::size_t> not_this) {
  for (std::size_t i = 0; i < lanes.size(); ++i)
    if (!lanes[i] && i != not_this)
      return i;
  std::size_t end = lanes.size();
  return end == not_this ? end + 1 : end;
}

} // namespace

std::vector<GraphRow> layout_graph_lanes(const std::vector<GraphCommit> &commits) {
  std::vector<GraphRow> rows;
  rows.reserve(commits.size());
  Lanes lanes;
  std::uint64_t next_color = 0;
  for (const GraphCommit &c : commits) {
    GraphRow row;
    bool placed = false;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
      if (!lanes[i] || lanes[i]->waits_for != c.hash)
        continue;
      if (!placed) {
        row.lane = i;
        row.color = lanes[i]->color;
        placed = true;
      }
      // With lanes 0 and 2 both waiting for this commit, the row sits in lane 0 and both lanes
      // become free.
      row.incoming.push_back({i, lanes[i]->color});
      lanes[i].reset();
    }
    if (!placed) {
      row.lane = first_empty(lanes, std::nullopt);
      if (row.lane == lanes.size())
        lanes.emplace_back();
      row.color = next_color++;
    }
    // Read after the ending lanes are cleared and before the parents are placed, so a lane opened
    // by this commit is not listed as passing it.
    for (std::size_t i = 0; i < lanes.size(); ++i)
      if (lanes[i])
        row.through.push_back({i, lanes[i]->color});
    for (std::size_t p = 0; p < c.parents.size(); ++p) {
      const std::string_view parent = c.parents[p];
      std::optional<LaneColor> chosen;
      for (std::size_t i = 0; i < lanes.size() && !chosen; ++i)
        if (lanes[i] && lanes[i]->waits_for == parent)
          chosen = LaneColor{i, lanes[i]->color};
      // The first parent inherits the commit's lane and colour, which keeps a line of history
      // straight; a further parent without a lane gets a new colour.
      if (!chosen && p == 0)
        chosen = LaneColor{row.lane, row.color};
      if (!chosen)
        chosen = LaneColor{first_empty(lanes, row.lane), next_color++};
      if (chosen->lane >= lanes.size())
        lanes.resize(chosen->lane + 1);
      lanes[chosen->lane] = Slot{parent, chosen->color};
      row.parent_lanes.push_back(*chosen);
    }
    while (!lanes.empty() && !lanes.back())
      lanes.pop_back();
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace selvor::git
