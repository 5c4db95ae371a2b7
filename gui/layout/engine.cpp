#include "gui/layout/engine.h"

namespace gui::layout {

void Engine::run(NodeId root, Extent available) {
  for (auto &n : tree_.nodes_) {
    n.box = {};
    n.root_x = n.root_y = 0;
    n.content = {};
  }
  tree_.nodes_[root].box = {0, 0, available.width, available.height};
}

} // namespace gui::layout
