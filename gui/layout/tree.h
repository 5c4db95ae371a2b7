#pragma once

#include "gui/layout/style.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace gui::layout {

using NodeId = std::uint32_t;
inline constexpr NodeId no_node = std::numeric_limits<NodeId>::max();

// A border box in px.
struct Box {
  float x = 0, y = 0, width = 0, height = 0;
  friend constexpr bool operator==(const Box &, const Box &) = default;
};

struct Extent {
  float width = 0, height = 0;
  friend constexpr bool operator==(const Extent &, const Extent &) = default;
};

// The room a node is sized into along one axis.
struct AvailableSpace {
  enum class Kind : std::uint8_t { definite, min_content, max_content };
  Kind kind = Kind::max_content;
  float value = 0; // px, for definite only

  static constexpr AvailableSpace definite(float v) { return {Kind::definite, v}; }
  static constexpr AvailableSpace min_content() { return {Kind::min_content, 0}; }
  static constexpr AvailableSpace max_content() { return {Kind::max_content, 0}; }
  constexpr bool is_definite() const { return kind == Kind::definite; }
  friend constexpr bool operator==(AvailableSpace, AvailableSpace) = default;
};

// What a measured leaf is asked, all for its content box (inside padding and border).
struct MeasureQuery {
  std::optional<float> known_width;  // fixed by the layout: answer with this width
  std::optional<float> known_height; // likewise
  AvailableSpace available_width;
  AvailableSpace available_height;
};
// Returns the content size of a leaf (text, an input) for a query.
using MeasureFn = Extent (*)(void *context, const MeasureQuery &query);
// Where a leaf's first line sits at a content width: its baseline's distance from the top
// of the content box, NaN for a leaf with no text.
using BaselineFn = float (*)(void *context, float content_width);

// One frame's layout tree and its results. Nodes are added children first, so that a
// view can build its element tree bottom-up; `clear()` starts the next frame and keeps
// every buffer, so a steady frame allocates nothing.
class Tree {
public:
  Tree();
  ~Tree();
  Tree(Tree &&) noexcept;
  Tree &operator=(Tree &&) noexcept;

  void clear();
  void reserve(std::size_t nodes);

  // Each child must have been added before, and belongs to one parent only.
  NodeId add(const Style &style, std::span<const NodeId> children = {});
  NodeId add(const Style &style, std::initializer_list<NodeId> children) {
    return add(style, std::span<const NodeId>(children.begin(), children.size()));
  }
  // A leaf whose content size comes from `measure(context, query)`.
  // With `baseline`, the leaf takes part in baseline alignment by its first line.
  NodeId add_measured(const Style &style, MeasureFn measure, void *context,
                      BaselineFn baseline = nullptr);

  // Lays out the tree under `root` (the whole frame, or a detached piece of it). A root
  // without its own width or height takes the available one, or its content's size where
  // that is NaN or infinite; the root is the containing block of absolute descendants
  // that have no positioned ancestor.
  void compute(NodeId root, Extent available);

  std::size_t size() const { return nodes_.size(); }
  const Style &style(NodeId id) const { return nodes_[id].style; }
  // For an animation that widens its element; before `compute` only.
  void set_width_and_basis(NodeId id, Length l) {
    nodes_[id].style.width = l;
    nodes_[id].style.flex_basis = l;
  }
  void set_max_width(NodeId id, Length l) { nodes_[id].style.max_width = l; }
  std::span<const NodeId> children(NodeId id) const {
    const Node &n = nodes_[id];
    return {child_ids_.data() + n.first_child, n.child_count};
  }
  NodeId parent(NodeId id) const { return nodes_[id].parent; }

  // Border box relative to the parent's border box (the root's is at 0, 0).
  Box box(NodeId id) const { return nodes_[id].box; }
  // Border box relative to the root's border box.
  Box box_in_root(NodeId id) const {
    const Node &n = nodes_[id];
    return {n.root_x, n.root_y, n.box.width, n.box.height};
  }
  // The scrollable extent of the padding box: at least the padding box, more when
  // children overflow towards the end edges. Scroll offsets range over the difference.
  Extent content_size(NodeId id) const { return nodes_[id].content; }
  // The first baseline's distance from the top of the border box, NaN when the box has
  // none (no text and no in-flow child).
  float baseline(NodeId id) const { return nodes_[id].baseline; }

private:
  struct CacheEntry {
    float known_w, known_h, basis_w, basis_h; // NaN when absent
    AvailableSpace avail_w, avail_h;
    bool content_only, height_indefinite;
    Extent result;
  };
  static constexpr int cache_slots = 4;

  struct Node {
    Style style;
    MeasureFn measure = nullptr;
    BaselineFn measure_baseline = nullptr;
    void *measure_context = nullptr;
    std::uint32_t first_child = 0;
    std::uint32_t child_count = 0;
    NodeId parent = no_node;
    Box box;
    float root_x = 0, root_y = 0;
    Extent content;
    float baseline = std::numeric_limits<float>::quiet_NaN();
    float min_content_width = 0, max_content_width = 0; // valid when intrinsic_known
    bool intrinsic_known = false;
    CacheEntry cache[cache_slots];
    std::uint8_t cache_used = 0;
    std::uint8_t cache_next = 0;
  };

  struct Scratch; // the engine's working buffers, kept across frames
  friend class Engine;
  std::vector<Node> nodes_;
  std::vector<NodeId> child_ids_;
  std::size_t absolute_nodes_ = 0; // none: the engine skips looking for them
  std::unique_ptr<Scratch> scratch_;
};

// Rounds a box in root coordinates to device pixels at `scale`. Edges are rounded, not
// sizes, so boxes that touch before snapping still touch after.
inline Box snap_to_pixels(const Box &b, float scale) {
  float l = std::round(b.x * scale) / scale, t = std::round(b.y * scale) / scale;
  float r = std::round((b.x + b.width) * scale) / scale;
  float bt = std::round((b.y + b.height) * scale) / scale;
  return {l, t, r - l, bt - t};
}

} // namespace gui::layout
