/*
 * Turns one row of the laid-out commit graph into coloured lines and a dot. graph_cell_of copies
 * the row's lanes into a cell that can outlive the row; at paint time paint_graph_cell places the
 * lanes with lane_x and lets stroke_lane_segment gather the segments by colour key. Keys become
 * colours only when the finished paths are pushed to the scene.
 */
#include "features/git/graph/graph_cell.h"

#include <algorithm>
#include <cmath>

namespace selvor::ui::git_graph {
namespace {

// How far from the commit's centre its own lines stop: the dot's radius is 3.5, so they end 1.5 px
// outside it.
constexpr float commit_gap = 5;
constexpr float curve_reach = lane_width / 3;

// The middle of a lane's 16 px slot after a 12 px inset: with left at 0, lane 0 is at 20 and lane
// 2 at 52.
float lane_x(float left, std::uint64_t lane) {
  return left + (static_cast<float>(lane) + 0.5F) * lane_width + 12;
}

} // namespace

gui::Hsla lane_accent(const LaneAccents &accents, std::uint64_t key) {
  if (accents.empty())
    return gui::white();
  // The return above also keeps this modulo from dividing by zero. With 13 accents, key 14 takes
  // accent 1.
  const std::size_t n = std::min<std::size_t>(accents.size(), 13);
  return accents[key % n];
}

GraphCell graph_cell_of(const ::selvor::git::GraphRow &row,
                        std::shared_ptr<const LaneAccents> accents) {
  // Filled by position, so it depends on GraphCell's member order: incoming lands in from_above,
  // parent_lanes in to_below.
  return {row.through, row.incoming, row.parent_lanes, std::move(accents), row.lane, row.color};
}

void stroke_lane_segment(std::map<std::uint64_t, gui::PathBuilder> &paths, std::uint64_t key,
                         SegmentShape shape, gui::Point lane_top, gui::Point commit, float height) {
  // Each shape below begins with move_to, so segments sharing this path stay unconnected.
  gui::PathBuilder &p = paths[key];
  const float x = lane_top.x, top = lane_top.y, bottom = top + height;
  const float cx = commit.x, cy = commit.y;
  const float leg = std::min(height / 2, height / 3);
  switch (shape) {
  case SegmentShape::through:
    p.move_to({x, top}).line_to({x, bottom});
    break;
  case SegmentShape::into_straight:
    p.move_to({cx, top}).line_to({cx, cy - commit_gap});
    break;
  case SegmentShape::out_straight:
    p.move_to({cx, cy + commit_gap}).line_to({cx, bottom});
    break;
  case SegmentShape::into_curve: {
    // Signed towards the commit. With the commit at x 20 and the lane at 36, d is -5.33: the line
    // comes down to cy - leg, rounds the corner at 36 to reach 30.67, then runs left to 25.
    const float d = std::min(std::abs(cx - x), curve_reach) * (x < cx ? 1.0F : -1.0F);
    p.move_to({x, top})
        .line_to({x, cy - leg})
        .quad_to({x, cy}, {x + d, cy})
        .line_to({x < cx ? cx - commit_gap : cx + commit_gap, cy});
    break;
  }
  case SegmentShape::out_curve: {
    // Here the sideways run comes first: from 20 to a lane at 36 it starts at 25 and bends down
    // from 30.67.
    const float s = x > cx ? cx + commit_gap : cx - commit_gap;
    const float e = std::min(std::abs(x - s), curve_reach) * (x > s ? 1.0F : -1.0F);
    p.move_to({s, cy}).line_to({x - e, cy}).quad_to({x, cy}, {x, cy + leg}).line_to({x, bottom});
    break;
  }
  }
}

void paint_graph_cell(const GraphCell &cell, gui::Bounds bounds, gui::Scene &scene) {
  const float left = bounds.origin.x, top = bounds.origin.y, h = bounds.size.height;
  const gui::Point commit{lane_x(left, cell.commit_lane), top + h / 2};
  std::map<std::uint64_t, gui::PathBuilder> paths;
  for (const auto &l : cell.through)
    stroke_lane_segment(paths, l.color, SegmentShape::through, {lane_x(left, l.lane), top}, commit,
                        h);
  for (const auto &l : cell.from_above)
    stroke_lane_segment(paths, l.color,
                        l.lane == cell.commit_lane ? SegmentShape::into_straight
                                                   : SegmentShape::into_curve,
                        {lane_x(left, l.lane), top}, commit, h);
  for (const auto &l : cell.to_below)
    stroke_lane_segment(paths, l.color,
                        l.lane == cell.commit_lane ? SegmentShape::out_straight
                                                   : SegmentShape::out_curve,
                        {lane_x(left, l.lane), top}, commit, h);
  // A null list is read as an empty one, which lane_accent answers with white.
  static const LaneAccents none;
  const LaneAccents &accents = cell.accents ? *cell.accents : none;
  for (const auto &[key, path] : paths)
    scene.push(path.stroke(lane_accent(accents, key), graph_stroke_width));
  gui::QuadPrimitive dot;
  dot.bounds = {{commit.x - 3.5F, commit.y - 3.5F}, {7, 7}};
  dot.background = gui::Fill::solid(lane_accent(accents, cell.commit_colour_key));
  dot.corner_radii = {3.5F, 3.5F, 3.5F, 3.5F};
  scene.push(dot);
}

} // namespace selvor::ui::git_graph
