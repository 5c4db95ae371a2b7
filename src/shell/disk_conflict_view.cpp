/*
 * Draws the question shown when a request's file changed on disk while it has local edits. The
 * conflict comes from the storage layer on each render, and nothing is drawn when there is none.
 * Each of the three buttons hands one storage operation to a shared press wrapper, so this code
 * holds no conflict state and does no file work itself.
 */
#include "shell/disk_conflict_view.h"

#include "app/selvor_app.h"
#include "app/storage/linked_reload.h"
#include "components/button.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/modal_layer.h"

namespace selvor::ui {

gui::AnyElement render_disk_conflict(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  const SelvorApp *app = f.shell.app;
  // Null both when the shell has no root object and when no conflict is to be shown, so the one
  // test below covers both.
  const storage::DiskConflict *conflict = app ? storage::shown_disk_conflict(*app) : nullptr;
  if (!conflict)
    return {};
  const std::string name = conflict->request_name;
  // Turns a plain function on the root object into a press listener. The updater is copied into
  // `run`, and the operations need no captures, so function pointers are enough.
  auto run = [update = f.update](void (*op)(SelvorApp &)) { return app_press(update, op); };
  // Captures by reference, which holds because it is called only while this card is being built;
  // the listener it attaches comes from `run`.
  auto neutral = [&](const char *id, const char *label, void (*op)(SelvorApp &)) {
    return components::button(id, label, neutral_dialog_look(c))
        .on_mouse_down(gui::MouseButton::left, run(op));
  };
  // Of the three answers only the overwrite has the danger look, since it replaces the file's
  // contents with the local edits.
  auto card =
      render_modal_card(c)
          .id("disk-conflict-card")
          .w(400)
          .p(18)
          .flex_col()
          .gap(14)
          .child(gui::div()
                     .text_size(16)
                     .font_weight(gui::FontWeight::semibold)
                     .text_color(c.text)
                     .child(gui::text("Changed on disk")))
          .child(gui::div()
                     .text_size(13)
                     .line_height(gui::LineHeight::px(19))
                     .text_color(c.text_placeholder)
                     .child(gui::text("\"" + name +
                                      "\" was modified on disk while you have local edits. "
                                      "Reload the disk version, or overwrite the file with your "
                                      "edits.")))
          .child(gui::div()
                     .flex_row()
                     .flex_wrap()
                     .justify_end()
                     .gap(8)
                     .child(neutral("disk-conflict-dismiss", "Dismiss",
                                    storage::dismiss_disk_conflict))
                     .child(neutral("disk-conflict-reload", "Reload Disk Version",
                                    storage::reload_request_from_disk))
                     .child(components::button("disk-conflict-overwrite", "Overwrite Disk",
                                               danger_dialog_look(c))
                                .on_mouse_down(gui::MouseButton::left,
                                               run(storage::save_local_edits_to_disk))));
  // A press on the scrim only stops there: the question stays until it is answered.
  return render_modal_layer("disk-conflict-modal", std::move(card), nullptr);
}

} // namespace selvor::ui
