#pragma once

#include "features/git/diff/diff_colors.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "shell/view_update.h"

#include <functional>
#include <memory>
#include <string>

namespace selvor {
struct SelvorApp;
}
namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git_diff {

// What every row of one frame shares: the panel's state to read, the palette copy taken when
// the page was drawn, and the way back into the application for presses.
struct DiffRowContext {
  const collection_git::GitPanelState *git = nullptr;
  std::shared_ptr<const DiffColors> colors;
  shell::ViewUpdate update;
};

// A left press that stops there and runs `fn` on the application (with whether Alt is held).
gui::Div::Listener<gui::MouseDownEvent> left_press(shell::ViewUpdate update,
                                                   std::function<void(SelvorApp &)> fn);
gui::Div::Listener<gui::MouseDownEvent>
left_press_alt(shell::ViewUpdate update, std::function<void(SelvorApp &, bool alt)> fn);
// What a completed click (`components::on_left_click`) runs: `fn` on the application.
std::function<void(gui::Window &)> left_click(shell::ViewUpdate update,
                                              std::function<void(SelvorApp &)> fn);

// The page's 22 px text button; one that is not live has the placeholder colour and the
// not-allowed cursor.
gui::Div diff_text_button(gui::ElementId id, std::string label, bool live, const DiffColors &c);

} // namespace selvor::ui::git_diff
