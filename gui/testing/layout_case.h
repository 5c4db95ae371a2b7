#pragma once

#include "gui/core/error.h"
#include "gui/layout/tree.h"

#include <deque>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gui::testing {

// A layout tree read from the JSON form shared with the browser check:
// {"style": {...}, "children": [...], "measure": [w, h]} per node.
struct LayoutCase {
  layout::Tree tree;
  layout::NodeId root = layout::no_node;
  std::vector<layout::NodeId> preorder;
  std::deque<layout::Extent> measures; // what measured leaves report; stable addresses
  layout::Extent available;            // the root's own px size, NaN when it has none
};

// Fails with a one-line message naming where in the document the fault is.
std::expected<std::unique_ptr<LayoutCase>, Error> read_layout_case(std::string_view json);

// Lays the case out and returns every node's border box relative to the root, in
// pre-order.
std::vector<layout::Box> compute_boxes(LayoutCase &c);

// px rounded to two decimals, as the boxes are compared.
double round2(float v);

// {"boxes": [[x, y, width, height], ...]} on one line.
std::string boxes_json(std::span<const layout::Box> boxes);

} // namespace gui::testing
