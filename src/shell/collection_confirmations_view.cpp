/*
 * Draws the card that asks before a collection is deleted or unlinked. One path serves both cases:
 * `unlink` picks the pending request, the texts and the id prefix, and nothing is drawn while that
 * request is unset. Building the card only reads the shell state. The buttons change it later
 * through the frame's updater, each calling the matching cancel or confirm function and then
 * refreshing the window.
 */
#include "shell/collection_confirmations_view.h"

#include "components/button.h"
#include "shell/collection_confirmations.h"

#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/modal_layer.h"

namespace selvor::ui {

namespace {

// Pointers to string literals, so nothing here is owned or freed. The quoted collection name goes
// between before_name and after_name, which is why the first ends in a space and the second starts
// with the question mark.
struct Texts {
  const char *title, *armed_title, *before_name, *after_name, *button;
};

const Texts &texts(bool unlink) {
  static const Texts del{"Delete collection?", "Press Enter again to delete", "Delete ",
                         "? This will remove all requests saved in this collection and cannot be "
                         "undone.",
                         "Delete"};
  static const Texts unlink_texts{
      "Unlink collection?", "Press Enter again to unlink", "Unlink ",
      "? Selvor will copy it into this workspace and stop syncing with the "
      "folder on disk. The original folder will not be changed.",
      "Unlink"};
  return unlink ? unlink_texts : del;
}

} // namespace

gui::AnyElement render_collection_confirmation(RootFrame &f, gui::Window &, bool unlink) {
  const ShellColors &c = f.colors;
  const shell::OverlayState &o = f.shell.overlays;
  const auto &id = unlink ? o.pending_unlink_collection : o.pending_delete_collection;
  // An empty element stands for no card, so the function can be called whether or not a request is
  // pending.
  if (!id)
    return {};
  // The frame may carry no `confirmation_armed` function; the card then keeps its plain title.
  // Being armed changes just the title's text and colour, not what the buttons do.
  const bool armed = f.confirmation_armed && f.confirmation_armed(unlink);
  const Texts &t = texts(unlink);
  // This wording stays when the frame has no name lookup or the lookup finds nothing for the id. A
  // collection found as Orders gives the text: Delete "Orders"? This will remove all requests.
  std::string name = "this collection";
  if (f.collection_name)
    if (auto found = f.collection_name(*id))
      name = *found;
  // Gives each case its own element ids, such as delete-confirm-card and unlink-confirm-card.
  const std::string prefix = unlink ? "unlink-confirm" : "delete-confirm";

  auto cancel =
      components::button(prefix + "-cancel", "Cancel", neutral_dialog_look(c))
          .on_mouse_down(gui::MouseButton::left, [update = f.update, unlink](
                                                     const gui::MouseDownEvent &, gui::Window &w) {
            w.stop_propagation();
            update([&](shell::ShellState &s) { shell::cancel_collection_confirmation(s, unlink); });
            w.refresh();
          });
  // The id is copied into the listener, as `id` refers into overlay state that can change before
  // the press. The button therefore acts on the collection the card was drawn for.
  auto confirm =
      components::button(prefix + "-confirm", t.button, danger_dialog_look(c))
          .on_mouse_down(gui::MouseButton::left, [update = f.update, unlink, id = *id](
                                                     const gui::MouseDownEvent &, gui::Window &w) {
            // Stopped first, so the press does not also reach handlers behind the button.
            w.stop_propagation();
            update([&](shell::ShellState &s) {
              shell::confirm_collection_confirmation(s, unlink, id);
            });
            w.refresh();
          });
  auto card = render_modal_card(c)
                  .id(prefix + "-card")
                  .w(360)
                  .p(18)
                  .flex_col()
                  .gap(14)
                  .child(gui::div()
                             .id(prefix + "-title")
                             .text_size(16)
                             .font_weight(gui::FontWeight::semibold)
                             .text_color(armed ? c.error : c.text)
                             .child(gui::text(armed ? t.armed_title : t.title)))
                  .child(gui::div()
                             .text_size(13)
                             .line_height(gui::LineHeight::px(19))
                             .text_color(c.text_placeholder)
                             .child(gui::text(t.before_name + ("\"" + name + "\"") + t.after_name)))
                  .child(gui::div()
                             .flex_row()
                             .justify_end()
                             .gap(8)
                             .child(std::move(cancel))
                             .child(std::move(confirm)));
  // A press on the scrim only stops there; the card stays.
  return render_modal_layer(prefix, std::move(card), {});
}

} // namespace selvor::ui
