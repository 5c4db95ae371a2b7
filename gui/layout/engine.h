#pragma once

#include "gui/layout/tree.h"

namespace gui::layout {

struct Tree::Scratch {};

// The flexbox algorithm over one Tree; internal to the layout library.
class Engine {
public:
  explicit Engine(Tree &tree) : tree_(tree) {}
  void run(NodeId root, Extent available);

private:
  Tree &tree_;
};

} // namespace gui::layout
