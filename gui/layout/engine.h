#pragma once

#include "gui/layout/layout_math.h"
#include "gui/layout/tree.h"

#include <vector>

namespace gui::layout {

// Working state of one flex container while it is laid out. The engine keeps them in
// stacks (one level per nested container), so a frame reuses the same memory.
struct FlexItem {
  NodeId id;
  // Margins by flow side: main start and end, cross start and end (auto resolved to 0).
  float m_main_s, m_main_e, m_cross_s, m_cross_e;
  bool auto_main_s, auto_main_e, auto_cross_s, auto_cross_e;
  float pb_main, pb_cross;     // padding + border along each axis
  float spec_main, spec_cross; // the item's own size, NaN when auto or unresolvable
  float min_main;              // NaN: automatic minimum, computed on demand
  float max_main, min_cross, max_cross;
  float stretch_cross; // the cross size stretching gives before lines exist, or NaN
  float base, hyp_main, target, auto_min;
  float violation;
  bool frozen;
  bool stretch;
  bool definite_basis;
  AlignSelf align; // baseline only in a row, for an item without auto cross margins
  float cross;
  float baseline; // from the border box's top; its bottom when the item has none
  float pos_main, pos_cross;
};

struct FlexLine {
  std::uint32_t begin, end; // item indexes
  float cross;
  float offset; // cross position of the line in the content box
};

struct Tree::Scratch {
  std::vector<FlexItem> items;
  std::vector<FlexLine> lines;
  std::vector<NodeId> stack;
};

// The flexbox algorithm over one Tree; internal to the layout library.
class Engine {
public:
  explicit Engine(Tree &tree) : tree_(tree), nodes_(tree.nodes_), scratch_(*tree.scratch_) {}
  void run(NodeId root, Extent available);

private:
  enum class Need : std::uint8_t { width, size, layout };
  struct Sizing {
    float known_w, known_h;          // border box, NaN when not fixed by the parent
    float basis_w, basis_h;          // what percentages resolve against, NaN when indefinite
    AvailableSpace avail_w, avail_h; // room for the border box
    // Ignore the node's own height, min and max height: size it by its content.
    bool content_only = false;
    // known_h is a used size that percentages inside must not resolve against.
    bool height_indefinite = false;
  };

  // One flex container's values, shared by the steps that lay out its items. Sizes along
  // the main and cross axes are the content box's; NaN while not yet known.
  struct FlexRun {
    const Style &s;
    const Sizing &in;
    bool row, reverse, wrap;
    Sides pb;
    float main_gap, cross_gap;
    float min_h, max_h;
    float inner_w, inner_h, pct_h;
    AvailableSpace avail_w, avail_h, avail_main, avail_cross;
    float inner_main, inner_cross, pct_main, pct_cross;
    // The container's items and lines in the scratch stacks: [first, last), [first_line,
    // last_line).
    std::size_t first = 0, last = 0, count = 0, first_line = 0, last_line = 0;
    float lines_cross = 0;
    std::size_t line_count = 0;
  };

  Extent layout(NodeId id, const Sizing &in, Need need);
  Extent layout_leaf(NodeId id, const Sizing &in, float w, float h, Need need);
  Extent layout_flex(NodeId id, const Sizing &in, float w, float h, Need need);
  void flex_items(FlexRun &fx, NodeId id);
  void flex_container_main(FlexRun &fx);
  void flex_lines(FlexRun &fx);
  void flex_resolve_lengths(FlexRun &fx, std::size_t line);
  void flex_cross_sizes(FlexRun &fx);
  float item_baseline(const FlexRun &fx, std::size_t item);
  void flex_baseline(const FlexRun &fx, NodeId id);
  void flex_align_lines(FlexRun &fx);
  void flex_positions(FlexRun &fx);
  void intrinsic_widths(NodeId id);
  float auto_min(std::size_t item, bool row, float inner_w, float pct_h,
                 AvailableSpace avail_cross);
  void place_absolute_descendants(NodeId cb);
  void place_absolute_in(NodeId cb, NodeId parent, float ox, float oy);
  void place_absolute(NodeId id, NodeId cb, NodeId parent, float ox, float oy);
  void finish_content_size(NodeId id);
  std::span<const NodeId> children(NodeId id) const;
  static Extent measure(const Tree::Node &n, const MeasureQuery &q);

  Tree &tree_;
  std::vector<Tree::Node> &nodes_;
  Tree::Scratch &scratch_;
  NodeId root_ = no_node;
};

} // namespace gui::layout
