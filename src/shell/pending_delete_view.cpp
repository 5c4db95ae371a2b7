/*
 * Builds the modal dialog for the delete held in the shell's overlays. The kind of delete and the
 * app's environments choose the wording, and a set pending_delete_armed_at switches the title to
 * its second stage. The function changes no state itself: the two buttons pass
 * cancel_pending_delete or confirm_pending_delete through the frame's update, and the next drawing
 * shows the result.
 */
#include "shell/pending_delete_view.h"

#include "app/selvor_app.h"
#include "components/button.h"
#include "components/click.h"
#include "components/modal_backdrop.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/modal_layer.h"
#include "shell/workspace_switcher.h"

#include <algorithm>

namespace selvor::ui {
// pending_delete must be set when this is called, because it is dereferenced at once.
gui::AnyElement render_pending_delete(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  const auto &pending = *f.shell.overlays.pending_delete;
  const bool environment = pending.kind == shell::PendingDelete::Kind::environment;
  // Without an app both this and the global test below are false, so the dialog shows its
  // first-stage title.
  const bool armed = f.shell.app && f.shell.app->pending_delete_armed_at.has_value();
  std::string title = armed         ? "Press Enter again to delete"
                      : environment ? "Delete environment?"
                                    : "Delete workspace?";
  // The delete takes the one environment its row names, not the name from both tiers (see
  // `confirm_pending_delete`), so the message names the tier that loses it.
  const bool global = environment && f.shell.app &&
                      std::ranges::any_of(f.shell.app->environments,
                                          [&](const Environment &e) { return e.id == pending.id; });
  // Arming changes the title but leaves this message as it is. An environment named Dev whose id
  // is not among the app's environments gets the collection-tier wording, even if a global one is
  // also called Dev, because the test compares ids.
  std::string message =
      "Delete \"" + pending.name +
      (!environment ? "\"? This will remove its collections, environments and tabs and cannot "
                      "be undone."
       : global     ? "\"? This will remove its variables from the Global tier and cannot be "
                      "undone."
                    : "\"? This will remove its variables from the collection tier and cannot be "
                      "undone.");
  // Adapts a plain function on SelvorApp to a press handler. The frame's update is copied into the
  // lambda, and both buttons share this path to the app.
  auto run = [update = f.update](void (*op)(SelvorApp &)) { return app_press(update, op); };
  auto cancel = components::button("pending-delete-cancel", "Cancel", neutral_dialog_look(c))
                    .on_mouse_down(gui::MouseButton::left, components::stop_press)
                    .on_click(components::as_click(run(shell::cancel_pending_delete)));
  // The button runs the same function whether or not the delete is armed; the stage is not checked
  // here.
  auto confirm = components::button("pending-delete-confirm", "Delete", danger_dialog_look(c))
                     .on_mouse_down(gui::MouseButton::left, components::stop_press)
                     .on_click(components::as_click(run(shell::confirm_pending_delete)));
  // The dialog stops left presses on its own surface, so they do not travel on to the elements
  // around it.
  auto dialog =
      gui::div()
          .id("pending-delete-dialog")
          .w(360)
          .flex_col()
          .gap(14)
          .p(18)
          .rounded(12)
          .border(1)
          .border_color(c.border_variant)
          .bg(c.elevated_surface_background)
          .shadow({{0, 10}, 30, 0, c.shadow})
          .on_mouse_down(gui::MouseButton::left,
                         [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); })
          .child(gui::div()
                     .id("pending-delete-title")
                     .text_size(16)
                     .font_weight(gui::FontWeight::semibold)
                     .text_color(armed ? c.error : c.text)
                     .child(gui::text(title)))
          .child(gui::div()
                     .id("pending-delete-message")
                     .text_size(13)
                     .line_height(gui::LineHeight::px(19))
                     .text_color(c.text_placeholder)
                     .child(gui::text(message)))
          .child(gui::div()
                     .flex_row()
                     .justify_end()
                     .gap(8)
                     .child(std::move(cancel))
                     .child(std::move(confirm)));
  // A press on the dimmed backdrop neither cancels nor deletes.
  return components::modal_backdrop("pending-delete-confirmation", nullptr)
      .child(std::move(dialog));
}

} // namespace selvor::ui
