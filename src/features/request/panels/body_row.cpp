#include "features/request/panels/body_row.h"

#include "features/git/git.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "shell/app_handle.h"
#include "shell/main_area.h"
#include "shell/panel_widths.h"
#include "shell/side_panels.h"

namespace selvor::ui {
namespace {

// Hands the row's painted width to the fitting (redrawing when a width changed) and moves
// the dragged divider.
gui::AnyElement width_probe(const AppHandle &weak) {
  return gui::canvas(
             [weak](gui::Bounds b, gui::Window &w) {
               bool changed = false;
               (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                 changed = layout::fit_panels_to_window(a.layout, b.size.width);
               });
               if (changed)
                 w.refresh();
             },
             [weak](gui::Bounds, gui::Window &window) {
               // A divider drag follows the pointer anywhere in the window.
               window.on_mouse_event<gui::MouseMoveEvent>(
                   [weak](const gui::MouseMoveEvent &e, gui::DispatchPhase phase, gui::Window &w) {
                     if (phase != gui::DispatchPhase::capture ||
                         e.pressed_button != gui::MouseButton::left)
                       return;
                     bool moved = false;
                     (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                       if (!a.layout.panel_drag)
                         return;
                       layout::drag_panel_divider(a.layout, e.position.x, e.position.y);
                       moved = true;
                       cx.notify();
                     });
                     if (moved)
                       w.refresh();
                   });
             })
      .absolute()
      .top(0)
      .left(0)
      .size_full();
}

} // namespace

gui::AnyElement render_body_row(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                                const ShellColors &c, std::uint8_t idle_stage) {
  const AppHandle weak = cx.weak_self();
  const GitPanelView git = app.services.git->git_panel_view(app);
  auto row =
      gui::div().id("body-row").flex_row().relative().grow().min_h(0).child(width_probe(weak));
  if (!app.layout.sidebar_collapsed && idle_stage >= 3) {
    if (git.open && git.docked_left)
      row.child(render_git_panel_slot(app, window, cx, c));
    else
      row.child(render_sidebar_slot(app, window, cx, c));
  }
  if (idle_stage < 4)
    return row;
  row = render_main_area(app, c, window, cx, std::move(row));
  if (git.open && !git.docked_left)
    row.child(render_git_panel_slot(app, window, cx, c));
  if (app.layout.code_panel_open)
    row.child(render_code_side_panel(app, window, cx, c));
  if (app.layout.sync_panel_open)
    row.child(render_sync_panel_slot(app, window, cx, c));
  if (app.layout.env_panel_open)
    row.child(render_env_side_panel(app, window, cx, c));
  if (app.layout.shared_scripts_panel_open)
    row.child(render_scripts_panel_slot(app, window, cx, c));
  return row;
}

} // namespace selvor::ui
