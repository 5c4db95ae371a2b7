#pragma once

#include "ui/git/git_pieces.h"
#include "ui/git_diff/diff_colors.h"

#include <memory>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui::git_diff {

// What every row of one frame shares: the application to read, the palette copy taken when
// the page was drawn, and the way back into the application for presses.
struct DiffRowContext {
  const SelvorApp *app = nullptr;
  std::shared_ptr<const DiffColors> colors;
  git::GitUpdate update;
};

} // namespace selvor::ui::git_diff
