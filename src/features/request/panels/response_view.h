#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstddef>
#include <string>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The response half of the main window: tab strip, status area and the selected tab.
gui::AnyElement render_response_view(SelvorApp &app, gui::Window &window,
                                     gui::Context<SelvorApp> &cx, const ShellColors &c,
                                     gui::layout::Length panel_size);

// The status pill's text, wrapper id and colours for the active tab.
struct StatusPill {
  std::string text;
  std::string id;
  gui::Hsla color;
  gui::Hsla background;
};
StatusPill response_status_pill(const SelvorApp &app, const ShellColors &c);

// The copy button of an example row: its body to the clipboard, the copied look for 2 s.
void copy_response_example(SelvorApp &app, gui::Context<SelvorApp> &cx, gui::Window &window,
                           std::size_t index, const std::string &body);

} // namespace selvor::ui
