#pragma once

#include "app/selvor_app.h"
#include "gui/element/div.h"
#include "shell/shell_colors.h"

namespace selvor::ui {

// Which page fills the main area.
enum class MainPage : unsigned char {
  project_diff,
  git_graph,
  extensions,
  runner,
  onboarding,
  empty_canvas,
  request,
};

// The first rule that holds: the project diff, the Git Graph, Extensions, the active runner
// tab, onboarding, the empty canvas, else the request page.
MainPage main_page(const SelvorApp &app);

// Appends the `right-side-panel` column with the chosen page to `host`.
gui::Div render_main_area(SelvorApp &app, const ShellColors &c, gui::Window &window,
                          gui::Context<SelvorApp> &cx, gui::Div host);

} // namespace selvor::ui
