/*
 * Lays out the whole window as a column: a draggable title bar, a body that takes the remaining
 * height, and a status bar. It reads the palette and the status fields from the app and changes
 * nothing; the window and context arguments go unused. Both bars are built first and then moved
 * into the root, and a changed status shows once this function runs again.
 */
#include "ui/root_view.h"

#include "app/selvor_app.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

namespace selvor {

// The bare root until the window shell draws the real one: the title bar, an empty body and
// the status line.
gui::AnyElement render_root_view(SelvorApp &app, gui::Window &, gui::Context<SelvorApp> &) {
  const ThemePalette &p = app.palette;
  auto title_bar = gui::div()
                       .id("title-bar")
                       .h(32)
                       .flex_none()
                       .px(12)
                       .flex_row()
                       .items_center()
                       .bg(p.panel)
                       .border(gui::layout::Edges{0, 0, 1, 0})
                       .border_color(p.border)
                       .window_control_area(gui::WindowControlArea::drag)
                       .child(gui::div()
                                  .id("title-bar-brand")
                                  .font_weight(gui::FontWeight::semibold)
                                  .child(gui::text("Selvor")));
  // The error flag changes the text colour only; the message is drawn as it stands, even when it
  // is empty.
  auto status = gui::div()
                    .id("status-bar")
                    .h(24)
                    .flex_none()
                    .px(12)
                    .flex_row()
                    .items_center()
                    .bg(p.panel)
                    .border(gui::layout::Edges{1, 0, 0, 0})
                    .border_color(p.border)
                    .text_size(12)
                    .text_color(app.status_is_error ? p.error : p.muted)
                    .child(gui::div().id("status-message").child(gui::text(app.status_message)));
  // The bars neither grow nor shrink, so main-layout absorbs the rest: a 600 px window leaves 600
  // - 32 - 24 = 544 px for it.
  return gui::div()
      .id("root")
      .size_full()
      .flex_col()
      .bg(p.background)
      .text_color(p.text)
      .font_family("Inter")
      .text_size(14)
      .child(std::move(title_bar))
      .child(gui::div().id("main-layout").grow())
      .child(std::move(status));
}

} // namespace selvor
