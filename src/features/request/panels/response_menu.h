#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "gui/geometry/geometry.h"
#include "shell/root_render.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// What the response menu shows of the active response, gathered by the caller.
struct ResponseMenuInputs {
  // Without a response the menu is empty.
  bool has_response = false;
  bool is_error = false;
  // Part of the body is selected.
  bool selected = false;
  // There is a text to copy.
  bool copy_text = false;
  // The body is shown with folded rows.
  bool copy_visible = false;
  // Where the right press was.
  gui::Point at{};
};

// The response menu of a right press on the response (copy, Copy Visible, Select All,
// Save As...), drawn at the press and kept inside the window.
gui::AnyElement response_menu(const ResponseMenuInputs &in, const shell::ViewUpdate &update,
                              const ShellColors &c, gui::Window &window);

// The menu drawn at the press while it is open.
void add_response_menu_overlay(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx);

// Select All of the menu: the whole body selected, the menu closed.
void select_all_from_response_menu(SelvorApp &app);

} // namespace selvor::ui
