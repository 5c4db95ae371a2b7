/*
 * Stores the tree flat: nodes in one array, and each node's children as one contiguous run in a
 * shared id array, built children first, then passed to a temporary Engine for layout.
 */
#include "gui/layout/tree.h"

#include "gui/layout/engine.h"

#include <cassert>

namespace gui::layout {

Tree::Tree() : scratch_(std::make_unique<Scratch>()) {}
Tree::~Tree() = default;
Tree::Tree(Tree &&) noexcept = default;
Tree &Tree::operator=(Tree &&) noexcept = default;

// Ids restart at 0 afterwards, so those handed out earlier no longer name the same nodes.
void Tree::clear() {
  nodes_.clear();
  child_ids_.clear();
  absolute_nodes_ = 0;
}

void Tree::reserve(std::size_t nodes) {
  nodes_.reserve(nodes);
  child_ids_.reserve(nodes);
}

NodeId Tree::add(const Style &style, std::span<const NodeId> children) {
  auto id = static_cast<NodeId>(nodes_.size());
  Node &n = nodes_.emplace_back();
  n.style = style;
  if (style.position == Position::absolute)
    ++absolute_nodes_;
  // With 3 ids already stored, two children take slots 3 and 4.
  n.first_child = static_cast<std::uint32_t>(child_ids_.size());
  n.child_count = static_cast<std::uint32_t>(children.size());
  for (NodeId c : children) {
    assert(c < id && nodes_[c].parent == no_node);
    nodes_[c].parent = id;
    child_ids_.push_back(c);
  }
  return id;
}

NodeId Tree::add_measured(const Style &style, MeasureFn measure, void *context,
                          BaselineFn baseline) {
  NodeId id = add(style);
  nodes_[id].measure = measure;
  nodes_[id].measure_baseline = baseline;
  nodes_[id].measure_context = context;
  return id;
}

void Tree::compute(NodeId root, Extent available) {
  // Moving from a tree leaves its scratch null, so a reused one gets new buffers here.
  if (!scratch_)
    scratch_ = std::make_unique<Scratch>();
  Engine(*this).run(root, available);
}

} // namespace gui::layout
