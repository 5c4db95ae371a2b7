#pragma once

#include "domain/git/graph_lanes.h"
#include "gui/geometry/color.h"
#include "gui/geometry/geometry.h"
#include "gui/scene/scene.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace selvor::ui::git_graph {

// The accent colours the lanes cycle through: the theme's, at most 13; never empty.
using LaneAccents = std::vector<gui::Hsla>;
gui::Hsla lane_accent(const LaneAccents &accents, std::uint64_t key);

// One row's lines and dot, as the graph layout hands them to the painter. The rows of a page
// share one list of accents.
struct GraphCell {
  std::vector<::selvor::git::LaneColor> through, from_above, to_below;
  std::shared_ptr<const LaneAccents> accents;
  std::uint64_t commit_lane = 0;
  std::uint64_t commit_colour_key = 0;
};
GraphCell graph_cell_of(const ::selvor::git::GraphRow &row,
                        std::shared_ptr<const LaneAccents> accents);

inline constexpr float lane_width = 16;
inline constexpr float graph_stroke_width = 1.5F;

enum class SegmentShape : std::uint8_t {
  through,
  into_straight,
  out_straight,
  into_curve,
  out_curve
};

// One segment added to the path of its colour key; segments of one key share a path.
void stroke_lane_segment(std::map<std::uint64_t, gui::PathBuilder> &paths, std::uint64_t key,
                         SegmentShape shape, gui::Point lane_top, gui::Point commit, float height);

// The lines in ascending colour key, then the commit's 7 px dot on top.
void paint_graph_cell(const GraphCell &cell, gui::Bounds bounds, gui::Scene &scene);

} // namespace selvor::ui::git_graph
