#pragma once

#include "gui/core/app.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstdint>
#include <functional>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// Which panels the body row holds, gathered by the caller, and the slots that draw them.
struct BodyRowInputs {
  // Limits what is built (3: the left panel only).
  std::uint8_t idle_stage = 255;
  bool sidebar_collapsed = false;
  // Docked on the left, the git panel takes the sidebar's slot.
  bool git_open = false;
  bool git_docked_left = false;
  bool code_panel_open = false;
  bool sync_panel_open = false;
  bool env_panel_open = false;
  bool scripts_panel_open = false;
  std::function<gui::AnyElement()> sidebar, git_panel, code_panel, sync_panel, env_panel,
      scripts_panel;
  // Appends the main area's column to the row it is handed.
  std::function<gui::Div(gui::Div)> main_area;
};

// The window body between the title bar and the status bar: the left panel, the main area
// and the right-hand panels. The row's width probe and the divider drag reach the app through
// `measure`, which does not redraw: the probe reports every frame, and only a change redraws.
gui::AnyElement body_row(const BodyRowInputs &in, const shell::ViewUpdate &measure);

// The body row of the window's app.
gui::AnyElement render_body_row(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                                const ShellColors &c, std::uint8_t idle_stage = 255);

} // namespace selvor::ui
