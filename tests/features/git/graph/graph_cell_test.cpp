#include "features/git/graph/graph_cell.h"

#include <gtest/gtest.h>

#include <cmath>

namespace selvor::testing {
namespace {

namespace gg = ui::git_graph;
using Verb = gui::PathPrimitive::Verb;

gg::LaneAccents accents(std::size_t n) {
  gg::LaneAccents out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(gui::hsla(static_cast<float>(i) / 20, 0.5F, 0.5F, 1));
  return out;
}

struct Painted {
  std::vector<gui::PathPrimitive> paths;
  std::vector<gui::QuadPrimitive> dots;
};

Painted paint(const gg::GraphCell &cell, gui::Bounds bounds = {{10, 100}, {120, 30}}) {
  gui::Scene scene;
  gg::paint_graph_cell(cell, bounds, scene);
  Painted p;
  for (const auto *path : scene.all<gui::PathPrimitive>())
    p.paths.push_back(*path);
  for (const auto *dot : scene.all<gui::QuadPrimitive>())
    p.dots.push_back(*dot);
  return p;
}

// (verb, x, y) of every segment, the control point for curves appended.
std::vector<std::vector<float>> points(const gui::PathPrimitive &p) {
  std::vector<std::vector<float>> out;
  for (const auto &s : p.segments) {
    std::vector<float> v{static_cast<float>(s.verb), s.to.x, s.to.y};
    if (s.verb == Verb::quad) {
      v.push_back(s.control.x);
      v.push_back(s.control.y);
    }
    out.push_back(v);
  }
  return out;
}

constexpr auto M = static_cast<float>(Verb::move), L = static_cast<float>(Verb::line),
               Q = static_cast<float>(Verb::quad);

TEST(GraphCell, SegmentsStopShortOfTheDotAndCurveWithinAThirdOfALane) {
  // Cell at (10, 100), 30 high: lane L's centre is 10 + (L + 0.5) * 16 + 12; the commit on
  // lane 1 sits at (46, 115); the legs are 10 px.
  gg::GraphCell cell;
  cell.accents = std::make_shared<const gg::LaneAccents>(accents(5));
  cell.commit_lane = 1;
  cell.commit_colour_key = 1;
  cell.through = {{3, 3}};
  cell.from_above = {{1, 1}, {0, 0}};
  cell.to_below = {{1, 1}, {4, 2}};
  const auto p = paint(cell);

  ASSERT_EQ(p.paths.size(), 4u) << "one path per colour key";
  for (const auto &path : p.paths)
    EXPECT_FLOAT_EQ(path.stroke_width, 1.5F);
  // Key 0: from lane 0 (x 30) down to the turn, a curve of 16/3 px, then straight to 5 px left
  // of the dot's centre.
  const float third = 16.0F / 3;
  EXPECT_EQ(points(p.paths[0]),
            (std::vector<std::vector<float>>{
                {M, 30, 100}, {L, 30, 105}, {Q, 30 + third, 115, 30, 115}, {L, 41, 115}}));
  EXPECT_EQ(p.paths[0].color, (*cell.accents)[0]);
  // Key 1: straight into and out of the commit, each 5 px short of its centre.
  EXPECT_EQ(points(p.paths[1]), (std::vector<std::vector<float>>{
                                    {M, 46, 100}, {L, 46, 110}, {M, 46, 120}, {L, 46, 130}}));
  // Key 2: out of the commit to lane 4 (x 94): from 5 px right of the dot, the curve within
  // 16/3 px of the lane, then down to the bottom.
  EXPECT_EQ(points(p.paths[2]),
            (std::vector<std::vector<float>>{
                {M, 51, 115}, {L, 94 - third, 115}, {Q, 94, 125, 94, 115}, {L, 94, 130}}));
  // Key 3: the line passing through lane 3.
  EXPECT_EQ(points(p.paths[3]), (std::vector<std::vector<float>>{{M, 78, 100}, {L, 78, 130}}));

  ASSERT_EQ(p.dots.size(), 1u);
  EXPECT_EQ(p.dots[0].bounds, (gui::Bounds{{42.5F, 111.5F}, {7, 7}}));
  EXPECT_EQ(p.dots[0].corner_radii, gui::Corners<float>::all(3.5F));
}

TEST(GraphCell, ALoneCommitDrawsOnlyItsDotInItsLanesAccent) {
  struct Case {
    std::size_t accents;
    std::uint64_t key;
    std::size_t used;
  };
  const Case cases[] = {{5, 7, 2}, {13, 13, 0}, {20, 13, 0}, {20, 12, 12}, {1, 9, 0}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.key);
    gg::GraphCell cell;
    cell.accents = std::make_shared<const gg::LaneAccents>(accents(k.accents));
    cell.commit_colour_key = k.key;
    const auto p = paint(cell);
    EXPECT_TRUE(p.paths.empty());
    ASSERT_EQ(p.dots.size(), 1u);
    EXPECT_EQ(p.dots[0].background, gui::Fill::solid((*cell.accents)[k.used]));
  }
  EXPECT_EQ(gg::lane_accent({}, 4), gui::white()) << "a theme without accents still draws";
}

} // namespace
} // namespace selvor::testing
