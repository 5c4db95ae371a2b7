// The tree API as the element layer uses it: measured leaves, frames that reuse the
// tree, both kinds of boxes and pixel snapping. Flexbox behaviour itself is checked
// against the browser in browser_cases_test.cpp.
#include "gui/layout/tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace gui::layout {
void PrintTo(const Box &b, std::ostream *os) {
  *os << "[" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "]";
}
} // namespace gui::layout

namespace {

using namespace gui::layout;

// Text of `words` words, each 10 px wide with no spaces, in 10 px lines: wraps to the
// available width, never narrower than one word.
struct Text {
  int words;
  std::vector<MeasureQuery> queries;

  static Extent measure(void *self, const MeasureQuery &q) {
    auto &t = *static_cast<Text *>(self);
    t.queries.push_back(q);
    float natural = 10.f * static_cast<float>(t.words);
    float width = natural;
    if (q.known_width)
      width = *q.known_width;
    else if (q.available_width.kind == AvailableSpace::Kind::min_content)
      width = 10;
    else if (q.available_width.is_definite())
      width = std::max(10.f, std::min(natural, q.available_width.value));
    float per_line = std::max(1.f, std::floor(width / 10.f));
    return {width, 10.f * std::ceil(static_cast<float>(t.words) / per_line)};
  }
};

Style sized(float w, float h) {
  Style s;
  s.width = Length::px(w);
  s.height = Length::px(h);
  return s;
}

TEST(LayoutTree, MeasuredTextWrapsToTheWidthItIsGiven) {
  struct Case {
    const char *name;
    FlexDirection direction;
    AlignItems align;
    float want_w, want_h;
  };
  // 20 words: 200 px on one line; the container's content box is 90 px wide.
  const Case cases[] = {
      {"stretched in a column", FlexDirection::column, AlignItems::stretch, 90, 30},
      {"centred in a column", FlexDirection::column, AlignItems::center, 90, 30},
      {"shrunk in a row", FlexDirection::row, AlignItems::flex_start, 90, 30},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    Text text{20, {}};
    NodeId leaf = tree.add_measured({}, &Text::measure, &text);
    Style root = sized(100, 100);
    root.padding = {5, 5, 5, 5};
    root.flex_direction = c.direction;
    root.align_items = c.align;
    NodeId r = tree.add(root, {leaf});
    tree.compute(r, {100, 100});
    EXPECT_EQ(tree.box(leaf), (Box{5, 5, c.want_w, c.want_h}));
    ASSERT_FALSE(text.queries.empty());
    // The final answer is asked with the leaf's content size fixed.
    EXPECT_EQ(text.queries.back().known_width, c.want_w);
  }
}

TEST(LayoutTree, LeafPaddingAndBorderSitOutsideTheMeasuredContent) {
  Tree tree;
  Text text{3, {}};
  Style s;
  s.padding = {1, 2, 3, 4};
  s.border = {1, 1, 1, 1};
  NodeId leaf = tree.add_measured(s, &Text::measure, &text);
  Style root = sized(200, 100);
  root.align_items = AlignItems::flex_start;
  NodeId r = tree.add(root, {leaf});
  tree.compute(r, {200, 100});
  EXPECT_EQ(tree.box(leaf), (Box{0, 0, 30 + 6 + 2, 10 + 4 + 2}));
}

// Builds root(padding 10) > column(padding 5, grow) > [fixed 20x20, fixed 30x10]; the
// root has no size of its own, like a window's.
struct Nested {
  Tree tree;
  NodeId a, b, column, root;
  explicit Nested(float width) {
    a = tree.add(sized(20, 20));
    b = tree.add(sized(30, 10));
    Style col;
    col.flex_direction = FlexDirection::column;
    col.padding = {5, 5, 5, 5};
    col.flex_grow = 1;
    column = tree.add(col, {a, b});
    Style r;
    r.padding = {10, 10, 10, 10};
    root = tree.add(r, {column});
    tree.compute(root, {width, 100});
  }
};

TEST(LayoutTree, BoxesAreGivenRelativeToTheParentAndToTheRoot) {
  Nested n(300);
  EXPECT_EQ(n.tree.box(n.column), (Box{10, 10, 280, 80}));
  EXPECT_EQ(n.tree.box(n.b), (Box{5, 25, 30, 10}));
  EXPECT_EQ(n.tree.box_in_root(n.b), (Box{15, 35, 30, 10}));
  EXPECT_EQ(n.tree.box_in_root(n.root), (Box{0, 0, 300, 100}));
  EXPECT_EQ(n.tree.parent(n.b), n.column);
  EXPECT_EQ(n.tree.children(n.column).size(), 2u);
}

TEST(LayoutTree, AFrameAfterClearOrAResizeMatchesAFreshTree) {
  Nested wide(300), narrow(200);
  // Same tree, laid out again at another size: nothing of the first pass may linger.
  Tree &t = wide.tree;
  t.compute(wide.root, {200, 100});
  EXPECT_EQ(t.box(wide.column), narrow.tree.box(narrow.column));
  EXPECT_EQ(t.box_in_root(wide.b), narrow.tree.box_in_root(narrow.b));

  // Rebuilt after clear(): ids start again from zero.
  t.clear();
  EXPECT_EQ(t.size(), 0u);
  NodeId leaf = t.add(sized(10, 10));
  EXPECT_EQ(leaf, 0u);
  NodeId r = t.add(sized(50, 50), {leaf});
  t.compute(r, {50, 50});
  EXPECT_EQ(t.box(leaf), (Box{0, 0, 10, 10}));
}

// A window measures detached pieces (a list row, a popup) in the frame's tree.
TEST(LayoutTree, ADetachedSubtreeIsLaidOutOnItsOwnLeavingTheRestAlone) {
  Tree tree;
  Text text{30, {}};
  NodeId leaf = tree.add_measured({}, &Text::measure, &text);
  Style col;
  col.flex_direction = FlexDirection::column;
  col.padding = {0, 0, 0, 10};
  NodeId piece = tree.add(col, {leaf});
  Style fixed = sized(10, 10);
  fixed.flex_shrink = 0;
  NodeId other = tree.add(fixed);
  Style r = sized(110, 100);
  r.padding = {5, 0, 0, 0};
  NodeId root = tree.add(r, {other, piece});
  tree.compute(root, {110, 100});
  EXPECT_EQ(tree.box_in_root(leaf), (Box{20, 5, 90, 40}));

  tree.compute(piece, {60, 1000});
  EXPECT_EQ(tree.box_in_root(leaf), (Box{10, 0, 50, 60}));
  EXPECT_EQ(tree.box(piece), (Box{0, 0, 60, 1000}));
  EXPECT_EQ(tree.box(other), (Box{0, 5, 10, 10}));
}

TEST(LayoutTree, TheRootTakesTheAvailableSizeOrItsContent) {
  constexpr float none = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Extent available;
    Box want;
  };
  const Case cases[] = {{{400, 300}, {0, 0, 400, 300}}, {{none, none}, {0, 0, 50, 20}}};
  for (const Case &c : cases) {
    Tree tree;
    NodeId a = tree.add(sized(20, 20)), b = tree.add(sized(30, 10));
    NodeId r = tree.add({}, {a, b});
    tree.compute(r, c.available);
    EXPECT_EQ(tree.box(r), c.want);
  }
}

// Views compute sizes; a NaN or infinity from them must neither hang nor crash a frame.
TEST(LayoutTree, OddNumbersFromViewsNeitherHangNorCrash) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  auto odd = [](void *ctx, const MeasureQuery &) {
    float v = *static_cast<float *>(ctx);
    return Extent{v, -v};
  };
  float values[] = {nan, inf, -inf, -5};
  Tree tree;
  std::vector<NodeId> kids;
  for (float &v : values) {
    Style s;
    s.flex_grow = inf;
    s.flex_basis = Length::px(v);
    s.margin.left = Length::px(v);
    kids.push_back(tree.add_measured(s, odd, &v));
    Style t;
    t.width = Length::px(v);
    t.flex_shrink = v;
    t.min_width = Length::percent(v);
    kids.push_back(tree.add(t));
  }
  Style r = sized(100, 50);
  r.column_gap = nan;
  NodeId root = tree.add(r, kids);
  tree.compute(root, {100, 50});
  EXPECT_EQ(tree.box(root), (Box{0, 0, 100, 50}));
}

// A line of text of a fixed size whose first baseline lies `base` px below its top.
struct Line {
  Extent size;
  float base;
  static Extent measure(void *self, const MeasureQuery &) {
    return static_cast<Line *>(self)->size;
  }
  static float baseline(void *self, float) { return static_cast<Line *>(self)->base; }
};

TEST(LayoutTree, BaselineAlignmentLinesUpFirstLinesAndSynthesisesTheRest) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  // Children of one row: a text line (w, h, baseline), or a box without text (baseline NaN),
  // or a text line inside a padded row of its own.
  struct Kid {
    float w, h, base;
    float margin_top = 0;
    float wrapper_padding_top = -1; // >= 0: the line sits in a row with this top padding
    bool auto_top = false;
  };
  struct Case {
    const char *name;
    FlexDirection direction;
    float width, height; // NaN: by content
    bool wrap;
    std::vector<Kid> kids;
    std::vector<Box> want;
    float want_baseline;
  };
  const Case cases[] = {
      // 15 above the big text's baseline; the box without text sits on it by its bottom.
      {"mixed sizes",
       FlexDirection::row,
       200,
       nan,
       false,
       {{40, 20, 15}, {30, 12, 9}, {10, 10, nan}, {30, 12, 9, 0, 4}},
       {{0, 0, 40, 20}, {40, 6, 30, 12}, {70, 5, 10, 10}, {80, 2, 30, 16}},
       15},
      // A top margin counts above the baseline and pushes the others down.
      {"margin above",
       FlexDirection::row,
       200,
       nan,
       false,
       {{40, 20, 15}, {30, 12, 9, 8}},
       {{0, 2, 40, 20}, {40, 8, 30, 12}},
       17},
      // A taller container keeps the aligned items at the line's start.
      {"fixed height",
       FlexDirection::row,
       200,
       50,
       false,
       {{40, 20, 15}, {30, 12, 9}},
       {{0, 0, 40, 20}, {40, 6, 30, 12}},
       15},
      // Each line of a wrapping row is aligned on its own.
      {"wrapped lines",
       FlexDirection::row,
       70,
       nan,
       true,
       {{40, 20, 15}, {30, 12, 9}, {30, 10, nan}},
       {{0, 0, 40, 20}, {40, 6, 30, 12}, {0, 20, 30, 10}},
       15},
      // An auto margin outranks the alignment.
      {"auto margin",
       FlexDirection::row,
       200,
       30,
       false,
       {{40, 20, 15}, {30, 12, 9, 0, -1, true}},
       {{0, 0, 40, 20}, {40, 18, 30, 12}},
       15},
      // A column has no baseline across it: items sit at the start, unstretched; its own
      // baseline is its first item's.
      {"column",
       FlexDirection::column,
       100,
       nan,
       false,
       {{40, 20, 15}, {30, 12, 9}},
       {{0, 0, 40, 20}, {0, 20, 30, 12}},
       15},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    std::vector<Line> lines;
    lines.reserve(c.kids.size());
    std::vector<NodeId> kids;
    for (const Kid &k : c.kids) {
      Line &l = lines.emplace_back(Line{{k.w, k.h}, k.base});
      Style ls;
      if (k.wrapper_padding_top < 0) {
        ls.margin.top = k.auto_top ? Length::automatic() : Length::px(k.margin_top);
      }
      NodeId leaf = std::isnan(k.base) ? tree.add(sized(k.w, k.h))
                                       : tree.add_measured(ls, &Line::measure, &l, &Line::baseline);
      if (k.wrapper_padding_top >= 0) {
        Style w;
        w.padding.top = k.wrapper_padding_top;
        w.align_items = AlignItems::flex_start;
        leaf = tree.add(w, {leaf});
      }
      kids.push_back(leaf);
    }
    Style r;
    r.flex_direction = c.direction;
    r.flex_wrap = c.wrap ? FlexWrap::wrap : FlexWrap::nowrap;
    r.align_items = AlignItems::baseline;
    r.align_content = AlignContent::flex_start;
    r.width = Length::px(c.width);
    if (!std::isnan(c.height))
      r.height = Length::px(c.height);
    NodeId row = tree.add(r, kids);
    // The row's own baseline carries into a parent that aligns it.
    Style outer;
    outer.align_items = AlignItems::baseline;
    Line big{{20, 40}, 30};
    NodeId beside = tree.add_measured({}, &Line::measure, &big, &Line::baseline);
    NodeId root = tree.add(outer, {beside, row});
    tree.compute(root, {400, 300});
    for (std::size_t i = 0; i < kids.size(); ++i)
      EXPECT_EQ(tree.box(kids[i]), c.want[i]) << "child " << i;
    EXPECT_FLOAT_EQ(tree.baseline(row), c.want_baseline);
    EXPECT_FLOAT_EQ(tree.box(row).y, 30 - c.want_baseline);
    EXPECT_FLOAT_EQ(tree.baseline(root), 30);
  }
}

TEST(LayoutTree, ABoxWithNoTextHasNoBaselineOfItsOwn) {
  Tree tree;
  NodeId empty = tree.add(sized(10, 10));
  NodeId holder = tree.add({}, {empty});
  NodeId root = tree.add(sized(100, 100), {holder});
  tree.compute(root, {100, 100});
  EXPECT_TRUE(std::isnan(tree.baseline(empty)));
  // A container takes its first item's, synthesised from that item's bottom.
  EXPECT_FLOAT_EQ(tree.baseline(holder), 10);
}

TEST(LayoutTree, SnappingRoundsEdgesSoTouchingBoxesStillTouch) {
  struct Case {
    Box in;
    float scale;
    Box want;
  };
  const Case cases[] = {
      {{0, 0, 33.33f, 10}, 1, {0, 0, 33, 10}},
      {{33.33f, 0, 33.34f, 10}, 1, {33, 0, 34, 10}},
      {{10.2f, 5.3f, 20.5f, 7.7f}, 2, {10, 5.5f, 20.5f, 7.5f}},
      {{0.4f, 0, 0.2f, 1}, 1, {0, 0, 1, 1}},
  };
  for (const Case &c : cases) {
    Box got = snap_to_pixels(c.in, c.scale);
    EXPECT_FLOAT_EQ(got.x, c.want.x);
    EXPECT_FLOAT_EQ(got.y, c.want.y);
    EXPECT_FLOAT_EQ(got.width, c.want.width);
    EXPECT_FLOAT_EQ(got.height, c.want.height);
  }
}

} // namespace
