/*
 * Draws the theme block of the settings page from a ThemeSectionInputs value. render_theme_section
 * builds the pieces from the inside out and moves each into its parent, so a piece must be
 * complete before it is handed over. The preview is painted in the colours of the theme shown,
 * while the text and buttons around it use the shell colours `c`. Drawing changes no app state: a
 * button press goes through `update` to the shell functions that open the selector or the gallery.
 */
#include "features/themes/theme_section_view.h"

#include "components/button.h"
#include "features/settings/settings_views.h"
#include "features/themes/theme_selector.h"
#include "features/themes/theme_services.h"
#include "gui/element/text.h"

namespace selvor::ui {
namespace {

// Stands where a real window would have a line of text, so the preview draws no glyphs.
gui::Div bar(float w, float h, gui::Hsla color) {
  return gui::div().w(w).h(h).rounded(999).bg(color);
}

// A miniature window in the theme's own colours.
gui::AnyElement theme_preview(const ThemeColors &t) {
  auto hsla = [](ThemeRgba c) { return theme_hsla(c); };
  // The side column keeps its width of 38, since flex_none stops it from shrinking, and the main
  // area grows into the rest of the preview. Its one border is the divider between the two.
  auto side = gui::div()
                  .w(38)
                  .h_full()
                  .p(6)
                  .flex_none()
                  .flex_col()
                  .gap(4)
                  .bg(hsla(t.panel_background))
                  .border(gui::layout::Edges{0, 1, 0, 0})
                  .border_color(hsla(t.border))
                  .child(bar(26, 5, hsla(t.accent)).w_full())
                  .child(bar(26, 4, hsla(t.text_muted)).w_full())
                  .child(bar(18, 4, hsla(t.text_placeholder)));
  auto dot = [](gui::Hsla c) { return gui::div().size(5).rounded(999).bg(c); };
  // The box in the middle grows to take the height left between the bars above and the dots below.
  // The dots show the theme's success, warning and error colours side by side.
  auto main = gui::div()
                  .grow()
                  .h_full()
                  .p(6)
                  .flex_col()
                  .gap(5)
                  .min_w(0)
                  .child(gui::div()
                             .flex_row()
                             .items_center()
                             .gap(4)
                             .child(bar(46, 5, hsla(t.text)))
                             .child(bar(24, 5, hsla(t.text_placeholder))))
                  .child(gui::div()
                             .grow()
                             .min_h(0)
                             .rounded(3)
                             .border(1)
                             .border_color(hsla(t.border_variant))
                             .bg(hsla(t.elevated_surface_background)))
                  .child(gui::div()
                             .flex_row()
                             .items_center()
                             .gap(4)
                             .child(dot(hsla(t.success)))
                             .child(dot(hsla(t.warning)))
                             .child(dot(hsla(t.error))));
  return gui::div()
      .id("settings-theme-preview")
      .w_full()
      .h(54)
      .rounded(5)
      .border(1)
      .border_color(hsla(t.border))
      .bg(hsla(t.background))
      .overflow_hidden()
      .flex_row()
      .child(std::move(side))
      .child(std::move(main));
}

// A template, so each button can pass its own lambda taking the app and the window. settings_press
// joins that action to `update`, and it runs on the press of the left button, not on its release.
template <class F>
gui::AnyElement block_button(const ShellColors &c, const shell::ViewUpdate &update, const char *id,
                             const char *label, F action) {
  // The look is a local copy: the sizes changed here leave other framed buttons as they are.
  components::ButtonLook look = components::framed_look(c);
  look.height = 26;
  look.padding_x = 10;
  look.radius = 6;
  look.text_size = 12;
  return components::button(id, label, look)
      .on_mouse_down(gui::MouseButton::left, settings_press(update, std::move(action)));
}

} // namespace

// `rows_follow` tells whether more settings rows come under this block. If so, the bottom padding
// is 16 and a dividing line closes the block; if not, the padding is 32 and there is no line.
gui::AnyElement render_theme_section(const ThemeSectionInputs &in, bool rows_follow,
                                     const ShellColors &c, const shell::ViewUpdate &update) {
  const ThemeColors &t = in.colors;
  const bool dark = in.dark;
  // A basis of 0 with grow gives this column the width that the preview and the buttons leave,
  // whatever the length of the name. min_w(0) lets it become narrower than its text, so a long
  // name does not push the buttons out.
  auto info = gui::div()
                  .grow()
                  .shrink()
                  .basis(0)
                  .min_w(0)
                  .flex_col()
                  .child(gui::div()
                             .id("settings-theme-name")
                             .text_size(12.5f)
                             .font_weight(gui::FontWeight::medium)
                             .text_color(c.text)
                             .child(gui::text(in.name)))
                  .child(gui::div()
                             .id("settings-theme-appearance")
                             .text_size(10.5f)
                             .text_color(c.text_placeholder)
                             .child(gui::text(dark ? "Dark" : "Light")));
  // Built here but added to `inner` last, so on the page it stands below the description, the
  // folder and the skipped files.
  auto row =
      gui::div()
          .flex_row()
          .items_center()
          .gap(12)
          .mt(12)
          .child(gui::div().w(160).flex_none().child(theme_preview(t)))
          .child(std::move(info))
          .child(block_button(c, update, "settings-select-theme", "Select Theme\u2026",
                              [](SelvorApp &a, gui::Window &) { shell::show_theme_selector(a); }))
          .child(block_button(c, update, "settings-install-themes", "Install Themes\u2026",
                              [](SelvorApp &a, gui::Window &) { shell::show_theme_gallery(a); }));
  auto inner =
      gui::div()
          .flex_col()
          .pt(16)
          .pb(rows_follow ? 16 : 32)
          .child(gui::div()
                     .text_size(13)
                     .font_weight(gui::FontWeight::medium)
                     .text_color(c.text)
                     .child(gui::text("Theme")))
          .child(gui::div()
                     .mt(2)
                     .text_size(11.5f)
                     .line_height(gui::LineHeight::px(16))
                     .text_color(c.text_placeholder)
                     .child(gui::text("Any Vennic-format theme works. Install more from Vennic's "
                                      "gallery, drop files into the app's themes folder, or reuse "
                                      "~/.config/vennic/themes.")));
  // The folder is named whole: a user types or pastes it into a file manager.
  if (!in.themes_folder.empty())
    inner.child(gui::div()
                    .id("settings-themes-folder")
                    .mt(2)
                    .text_size(11.5f)
                    .line_height(gui::LineHeight::px(16))
                    .text_color(c.text_muted)
                    .child(gui::text("Themes folder: " + in.themes_folder)));
  // The container is made only when there is a line to show; otherwise its top margin would leave
  // a gap. The lines keep the order of `in.skipped`.
  if (!in.skipped.empty()) {
    auto lines = gui::div().id("settings-themes-skipped").flex_col().mt(4);
    for (const std::string &line : in.skipped)
      lines.child(gui::div()
                      .text_size(11.5f)
                      .line_height(gui::LineHeight::px(16))
                      .text_color(c.error)
                      .child(gui::text(line)));
    // child() adds to `inner` itself, so its result can be ignored; the optional parts depend on
    // that. `lines` is moved from here on and must not be added to again.
    inner.child(std::move(lines));
  }
  inner.child(std::move(row));
  auto block = gui::div().id("settings-theme-picker").flex_col().px(32).child(std::move(inner));
  // The line is a child of the padded block, not of the page, so it starts and ends level with the
  // content.
  if (rows_follow)
    block.child(gui::div().w_full().h(1).bg(c.border_variant));
  return block;
}

} // namespace selvor::ui
