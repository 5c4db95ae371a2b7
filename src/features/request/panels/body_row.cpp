/*
 * Lays out the window body as one row of children, from the left panel through the main area to
 * the right-hand panels, each drawn by a slot of the inputs and added only when its flag and the
 * idle stage allow it. An invisible canvas over the whole row measures the painted width and
 * listens for divider drags. Both report through `measure`, and a redraw is asked for only when
 * something moved or changed.
 */
#include "features/request/panels/body_row.h"

#include "features/request/panels/page_actions.h"
#include "gui/element/media.h"
#include "gui/window/window.h"

#include <utility>

namespace selvor::ui {
namespace {

// Hands the row's painted width to the fitting (redrawing when a width changed) and moves
// the dragged divider.
gui::AnyElement width_probe(const shell::ViewUpdate &measure) {
  return gui::canvas(
             [measure](gui::Bounds b, gui::Window &w) {
               // The result comes back through a local captured by reference, so `measure` has to
               // run the closure before it returns.
               bool changed = false;
               measure([&](SelvorApp &a, gui::Context<SelvorApp> &) {
                 changed = panels::fit_body_row(a, b.size.width);
               });
               if (changed)
                 w.refresh();
             },
             [measure](gui::Bounds, gui::Window &window) {
               // A divider drag follows the pointer anywhere in the window.
               window.on_mouse_event<gui::MouseMoveEvent>([measure](const gui::MouseMoveEvent &e,
                                                                    gui::DispatchPhase phase,
                                                                    gui::Window &w) {
                 // Acting in the capture phase handles the move once, ahead of the elements under
                 // the pointer.
                 if (phase != gui::DispatchPhase::capture ||
                     e.pressed_button != gui::MouseButton::left)
                   return;
                 bool moved = false;
                 measure([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                   moved = panels::follow_panel_drag(a, e.position.x, e.position.y);
                   if (moved)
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

gui::AnyElement body_row(const BodyRowInputs &in, const shell::ViewUpdate &measure) {
  auto row =
      gui::div().id("body-row").flex_row().relative().grow().min_h(0).child(width_probe(measure));
  const bool git_left = in.git_open && in.git_docked_left;
  // A collapsed sidebar hides the git panel docked on the left too, since both share this slot.
  if (!in.sidebar_collapsed && in.idle_stage >= 3)
    row.child(git_left ? in.git_panel() : in.sidebar());
  if (in.idle_stage < 4)
    return row;
  // The slot takes the row by value and hands it back with its column, so the result must be
  // assigned before the right-hand panels are appended.
  row = in.main_area(std::move(row));
  if (in.git_open && !in.git_docked_left)
    row.child(in.git_panel());
  if (in.code_panel_open)
    row.child(in.code_panel());
  if (in.sync_panel_open)
    row.child(in.sync_panel());
  if (in.env_panel_open)
    row.child(in.env_panel());
  if (in.scripts_panel_open)
    row.child(in.scripts_panel());
  return row;
}

} // namespace selvor::ui
