#pragma once

#include "features/git/panel/git_pieces.h"
#include "shell/view_update.h"

#include <functional>
#include <utility>

namespace selvor::ui::git {

// The panel's widgets still take their own handle: a narrow view hands them its own through it.
inline GitUpdate panel_update_of(shell::ViewUpdate update) {
  return [update = std::move(update)](const std::function<void(SelvorApp &)> &fn) {
    update([&fn](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  };
}

} // namespace selvor::ui::git
