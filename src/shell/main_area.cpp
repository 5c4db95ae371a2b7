/*
 * Picks the one page that fills the main area and draws it in a growing column. `main_page` only
 * reads the app's state and holds the order of precedence; `render_main_area` switches on its
 * answer. The empty canvas is built here, while the other pages have their own render functions. A
 * press on the canvas changes the state through a weak handle, and the next render chooses again.
 */
#include "shell/main_area.h"

#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "components/button.h"
#include "features/git/git.h"
#include "features/git/git_views.h"
#include "features/request/request_views.h"
#include "features/runner/runner_views.h"
#include "features/themes/themes_views.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "shell/app_handle.h"
#include "shell/git_graph_slot.h"
#include "shell/onboarding_page.h"
#include "shell/tabs.h"

namespace selvor::ui {
namespace {

using PressFn = std::function<void(SelvorApp &, gui::Context<SelvorApp> &, gui::Window &)>;

gui::AnyElement canvas_button(const char *id, const char *icon, const char *label,
                              const ShellColors &c, const AppHandle &app, PressFn fn) {
  // Designated initializers must follow the order in which `ButtonLook` declares its fields; a new
  // one has to be slotted in accordingly.
  const components::ButtonLook look{.height = 36,
                                    .padding_x = 12,
                                    .padding_y = 8,
                                    .gap = 8,
                                    .radius = 8,
                                    .border = 1,
                                    .border_color = c.border,
                                    .text = c.text_muted,
                                    .text_size = 12.5f,
                                    .icon = icon,
                                    .icon_size = 15,
                                    .icon_color = c.text_placeholder,
                                    .hover_fill = c.element_hover,
                                    .hover_text = c.text};
  // The fixed width makes both canvas buttons equally wide, whatever their labels.
  return components::button(id, label, look)
      .w(200)
      .on_mouse_down(gui::MouseButton::left, on_left_press(app, std::move(fn)));
}

// The press functions capture nothing and receive the app when pressed, so they hold no reference
// from this frame.
gui::AnyElement empty_canvas(const ShellColors &c, const AppHandle &app) {
  return gui::div()
      .id("empty-canvas")
      .flex_col()
      .grow()
      .min_w(0)
      .min_h(0)
      .items_center()
      .justify_center()
      .gap(6)
      .child(canvas_button(
          "empty-canvas-new-request", "icons/plus.svg", "New request", c, app,
          [](SelvorApp &a, auto &, gui::Window &) { shell::new_request_tab(a.shell); }))
      .child(canvas_button(
          "empty-canvas-import-collection", "icons/arrow-down.svg", "Import collection", c, app,
          [](SelvorApp &a, auto &, gui::Window &) { a.services.onboarding->start_import(a); }));
}

} // namespace

MainPage main_page(const SelvorApp &app) {
  const auto &t = app.shell.tabs;
  // The flag alone is not enough: without a diff set, the choice falls through to the rules below.
  if (t.project_diff_page_shown && app.services.git->project_diff_is_set(app))
    return MainPage::project_diff;
  if (t.git_graph_page_shown && t.git_graph_tab_open)
    return MainPage::git_graph;
  if (t.extensions_page_shown)
    return MainPage::extensions;
  // The two flags are tested again because the rules above can fail with the flag still set. With
  // `project_diff_page_shown` true but no diff set, an active runner is passed over and
  // onboarding, the canvas or the request page shows. An active id that matches no runner tab
  // falls through too.
  if (!t.project_diff_page_shown && !t.git_graph_page_shown && t.active_runner_id)
    for (const auto &r : t.runner_tabs)
      if (r.id == *t.active_runner_id)
        return MainPage::runner;
  // Stands after the pages above, so they can be shown before onboarding is done, and ahead of the
  // canvas, so having no tabs does not hide onboarding.
  if (!app.settings.onboarding_done)
    return MainPage::onboarding;
  if (t.request_tabs.empty())
    return MainPage::empty_canvas;
  return MainPage::request;
}

gui::Div render_main_area(SelvorApp &app, const ShellColors &c, gui::Window &window,
                          gui::Context<SelvorApp> &cx, gui::Div host) {
  const AppHandle weak = cx.weak_self();
  gui::AnyElement page;
  // Has a case for each `MainPage` value and no default, which lets a compiler warn about a value
  // added without a page; `page` would stay empty for it.
  switch (main_page(app)) {
  case MainPage::project_diff:
    page = git_diff::render_project_diff_page(app, c, window, cx);
    break;
  case MainPage::git_graph:
    page = render_git_graph_page(app, cx, c, window.viewport_size().height);
    break;
  case MainPage::extensions:
    page = render_extensions_page(app, window, cx, c);
    break;
  case MainPage::runner:
    page = render_runner_view(app, c, window, cx);
    break;
  case MainPage::onboarding:
    page = render_onboarding_page(app, c, cx);
    break;
  case MainPage::empty_canvas:
    page = empty_canvas(c, weak);
    break;
  case MainPage::request:
    page = render_request_page(app, window, cx, c);
    break;
  }
  auto column = gui::div()
                    .id("right-side-panel")
                    .flex_col()
                    .relative()
                    .grow()
                    .min_w(0)
                    .min_h(0)
                    .child(std::move(page));
  // With the sidebar collapsed there is nothing to divide the column from, so the line on its edge
  // is left out.
  if (!app.layout.sidebar_collapsed)
    column.border(gui::layout::Edges{0, 0, 0, 1}).border_color(c.border);
  host.child(std::move(column));
  return host;
}

} // namespace selvor::ui
