/*
 * Builds the card that asks before a send reads local files. It keeps no state of its own: the
 * question is read from `app->sends.local_files.ask` at each render, and without one the result is
 * an empty element. The buttons pass plain functions to `app_press`, which runs them on the app
 * and refreshes the window, so an answer shows up through the changed state.
 */
#include "shell/local_files_confirmation_view.h"

#include "app/selvor_app.h"
#include "components/button.h"
#include "features/request/request.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/modal_layer.h"

#include <fmt/format.h>

namespace selvor::ui {

namespace {

// More would push the buttons off a small window.
constexpr std::size_t shown_files = 6;

} // namespace

gui::AnyElement render_local_files_confirmation(RootFrame &f, gui::Window &) {
  const ShellColors &c = f.colors;
  const SelvorApp *app = f.shell.app;
  // Both tests come before the reference below is taken, as it points into the optional.
  if (!app || !app->sends.local_files.ask)
    return {};
  const send::LocalFilesRefusal &asked = app->sends.local_files.ask->refusal;
  // Each call copies `update` into a new listener, so the same lambda serves both buttons.
  auto run = [update = f.update](void (*op)(SelvorApp &)) { return app_press(update, op); };
  // Chooses the wording throughout the card; any count other than one reads as plural.
  const bool one = asked.files.size() == 1;
  auto files = gui::div()
                   .id("local-files-list")
                   .flex_col()
                   .gap(4)
                   .p(10)
                   .rounded(6)
                   .bg(c.element_background)
                   .font_family("JetBrains Mono")
                   .text_size(12)
                   .text_color(c.text);
  // With 9 files, rows 0 to 5 are listed and the line after them says "and 3 more"; with exactly
  // 6, all are listed and that line is absent. The index in the id keeps rows distinct even if a
  // path repeats.
  for (std::size_t i = 0; i < asked.files.size() && i < shown_files; ++i)
    files.child(
        gui::div().id("local-files-file-" + std::to_string(i)).child(gui::text(asked.files[i])));
  // The counts are unsigned, so this test also keeps the subtraction from wrapping.
  if (asked.files.size() > shown_files)
    files.child(
        gui::div()
            .text_color(c.text_placeholder)
            .child(gui::text(fmt::format("and {} more", asked.files.size() - shown_files))));
  auto message = [&](std::string text) {
    return gui::div()
        .text_size(13)
        .line_height(gui::LineHeight::px(19))
        .text_color(c.text_placeholder)
        .child(gui::text(std::move(text)));
  };
  // An empty `redirected_from` means the request goes straight to the destination. Otherwise the
  // text names both ends, so it is plain that a redirect, not the request as written, chose who
  // receives the files.
  auto card =
      render_modal_card(c)
          .id("local-files-card")
          .w(440)
          .p(18)
          .flex_col()
          .gap(12)
          .child(gui::div()
                     .id("local-files-title")
                     .text_size(16)
                     .font_weight(gui::FontWeight::semibold)
                     .text_color(c.text)
                     .child(gui::text(one ? "Send a local file?" : "Send local files?")))
          .child(message(
              asked.redirected_from.empty()
                  ? fmt::format("This request reads {} of this computer and sends {} to {}:",
                                one ? "this file" : "these files", one ? "it" : "them",
                                asked.destination)
                  : fmt::format("{} redirects this request to {}, which would receive {} of "
                                "this computer:",
                                asked.redirected_from, asked.destination,
                                one ? "this file" : "these files")))
          .child(std::move(files))
          .child(message(fmt::format("If you send, Selvor will not ask again for {} and this "
                                     "host on this computer.",
                                     one ? "this file" : "these files")))
          .child(
              gui::div()
                  .flex_row()
                  .justify_end()
                  .gap(8)
                  .child(components::button("local-files-cancel", "Cancel", neutral_dialog_look(c))
                             .on_mouse_down(gui::MouseButton::left, run(send::cancel_local_files)))
                  .child(
                      components::button("local-files-send", "Send", danger_dialog_look(c))
                          .on_mouse_down(gui::MouseButton::left, run(send::confirm_local_files))));
  // A press on the scrim answers nothing; the card stays.
  return render_modal_layer("local-files-confirmation", std::move(card), {});
}

} // namespace selvor::ui
