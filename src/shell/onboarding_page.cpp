/*
 * Builds the first-run page as an element tree from the current app state, and the theme and
 * keymap choices that are also offered outside it. render_onboarding_page draws the header and
 * picks the basics or the import page by the shell's page number. Nothing chosen is kept in the
 * elements: a listener reaches the app through a weak handle and calls a function of the shell
 * namespace, and the next draw reads the changed state back. Selection marks, the recommended
 * source and the scanning line are therefore worked out anew each time the page is built.
 */
#include "shell/onboarding_page.h"

#include "app/services/onboarding_services.h"
#include "app/startup/logo_image.h"
#include "components/button.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "shell/app_handle.h"
#include "shell/onboarding.h"
#include "shell/shell_colors.h"

#include <array>
#include <string>

namespace selvor::ui {
namespace {

// The program's logo; the mascot in the accent colour in a build without it.
gui::AnyElement welcome_logo(const ShellColors &c) {
  // Both forms are 40 px square with a radius of 8, so the header keeps its layout whichever is
  // drawn.
  if (auto logo = embedded_logo_image())
    return gui::img(std::move(logo)).size(40).rounded(8).flex_none();
  return gui::div()
      .size(40)
      .flex_none()
      .rounded(8)
      .bg(c.element_background)
      .flex_row()
      .items_center()
      .justify_center()
      .child(gui::svg("icons/mascot.svg").size(28).color(c.text_accent));
}

using gui::layout::Length;

// Acts as the left button goes down, and stops there: the import rows act on the press like
// every other row of the window, not on a click.
template <class F> auto on_press(AppHandle weak, F fn) {
  // The listener owns the weak handle and fn, so it can outlive the call that built it without
  // owning the app. The event is stopped before the app is asked for, so it goes no further even
  // if fn does not run.
  return [weak = std::move(weak), fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    with_app(weak, w, [&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  };
}

// A completed press and release on the element: the theme cards and choices.
template <class F> auto on_click(AppHandle weak, F fn) {
  // Differs from on_press only in the event type: it takes the release, as the elements' on_click
  // expects, and stops that event in the same way.
  return [weak = std::move(weak), fn = std::move(fn)](const gui::MouseUpEvent &, gui::Window &w) {
    w.stop_propagation();
    with_app(weak, w, [&](SelvorApp &a, gui::Context<SelvorApp> &) { fn(a); });
  };
}

gui::AnyElement small_text(std::string text, gui::Hsla colour) {
  return gui::div().text_size(12).text_color(colour).child(gui::text(std::move(text)));
}

gui::AnyElement section_label(std::string text, const ShellColors &c) {
  return gui::div()
      .text_size(14)
      .font_weight(gui::FontWeight::medium)
      .text_color(c.text)
      .child(gui::text(std::move(text)));
}

// One segment of a segmented control.
gui::Div choice_button(gui::ElementId id, const char *icon, std::string label, bool selected,
                       bool first, bool last, const ShellColors &c) {
  // Taken out as a single colour because the hover lambda copies what it names; naming c there
  // would copy the whole palette.
  const gui::Hsla hover = c.element_hover;
  // One less than the bar's radius of 5, to fit inside its 1 px border. Only the outer corners of
  // the first and last segment get it; the ones between stay square.
  const float r = 4;
  auto b =
      gui::div()
          .id(std::move(id))
          .flex_row()
          .items_center()
          .justify_center()
          .gap(4)
          .h(28)
          .px(8)
          .py(4)
          .text_size(12)
          .cursor_pointer()
          .accessible({.role = gui::AccessRole::push_button, .selected = selected})
          .rounded(gui::Corners<float>{first ? r : 0, last ? r : 0, last ? r : 0, first ? r : 0});
  // The builder calls change b in place, so their results are not assigned. A selected segment
  // gets no hover fill, which would otherwise cover its mark.
  if (selected)
    b.bg(c.element_selected).text_color(c.text);
  else
    b.text_color(c.text_muted).hover([=](gui::Style &s) {
      s.background = gui::Fill::solid(hover);
    });
  // A null icon gives a segment with text alone, as the light and dark choices use it.
  if (icon)
    b.child(gui::svg(icon).size(14).flex_none().color(selected ? c.text : c.text_muted));
  b.child(gui::text(std::move(label)));
  return b;
}

// The segments in one bordered bar with thin dividers.
gui::Div segmented_bar(const ShellColors &c) {
  // self_start keeps the bar as wide as its segments instead of stretching it over the column, and
  // the clipping holds their fills inside the rounded border.
  return gui::div()
      .flex_row()
      .items_center()
      .self_start()
      .border(1)
      .border_color(c.border)
      .rounded(5)
      .overflow_hidden();
}

// The height equals that of a segment in choice_button; the two have to change together.
gui::AnyElement bar_divider(const ShellColors &c) {
  return gui::div().w(1).h(28).flex_none().bg(c.border);
}

// A theme card's colours: the entry's palette over the built-in record.
struct PreviewColours {
  // Plain copies of the colours, so a preview does not depend on the theme entry after it is
  // built.
  gui::Hsla title_bar, panel, editor, border, text;
  std::array<gui::Hsla, 4> tokens;
};

PreviewColours preview_colours(const ThemeEntry &theme) {
  const ShellColors c = shell_colors_of(theme.colors);
  // Filled by position, so the order must match the fields above. The four token colours are in
  // the order that preview_token_colour counts: 0 magenta, 1 info, 2 created, 3 text.
  return {c.title_bar_background,
          c.panel_background,
          c.background,
          c.border,
          c.text,
          {c.magenta, c.info, c.created, c.text}};
}

// Nests a sidebar of eight bars and an editor of ten code lines in one clipped frame. The shapes
// come from the preview functions with their default seed; only the colours come from p.
gui::AnyElement theme_preview(const PreviewColours &p) {
  auto sidebar =
      gui::div().w(Length::percent(25)).h_full().flex_none().flex_col().p(8).gap(4).bg(p.panel);
  // The helper returns a fraction and the layout takes a percentage, hence the factor 100: each
  // bar is 50 to 95 % of the sidebar's inner width. The very large radius asks for fully round
  // ends on a bar 2 px high.
  for (int i = 0; i < 8; ++i)
    sidebar.child(gui::div()
                      .w(Length::percent(100 * shell::preview_sidebar_bar_fraction(i)))
                      .h(2)
                      .rounded(9999)
                      .bg(p.text.with_alpha(0.45f)));
  auto lines = gui::div().w_full().h_full().flex_col().p(4).gap(6);
  for (int i = 0; i < 10; ++i) {
    auto line = gui::div().flex_row().items_center().gap(2).style([&](gui::Style &s) {
      s.layout.margin.left = Length::percent(100 * shell::preview_line_indent(i));
    });
    // The count is read once per line and is 2 to 5; each token takes 5 to 25 % of the line.
    for (int j = 0, n = shell::preview_line_tokens(i); j < n; ++j)
      line.child(gui::div()
                     .w(Length::percent(100 * shell::preview_token_fraction(i, j)))
                     .h(2)
                     .rounded(9999)
                     .bg(p.tokens[static_cast<std::size_t>(shell::preview_token_colour(i, j))]));
    lines.child(std::move(line));
  }
  // Five tokens at 25 % after an indent of 20 % could ask for 145 % of the width, before gaps; the
  // clipping keeps such a line inside the editor.
  auto editor =
      gui::div().w_full().h_full().p(8).overflow_hidden().bg(p.editor).child(std::move(lines));
  auto body = gui::div()
                  .flex_row()
                  .w_full()
                  .h_full()
                  .bg(p.title_bar)
                  .child(std::move(sidebar))
                  .child(std::move(editor));
  auto frame = gui::div()
                   .w_full()
                   .h_full()
                   .rounded(5)
                   .border(1)
                   .border_color(p.border)
                   .overflow_hidden()
                   .child(std::move(body));
  // The 2 px of padding keep the frame clear of the card's own border, so the selection ring stays
  // apart from the preview.
  return gui::div().w_full().h_full().p(2).rounded(8).child(std::move(frame));
}

// Makes one card per built-in family, in the order of theme_families, each showing the dark or the
// light variant as asked.
std::vector<gui::AnyElement> theme_cards(const SelvorApp &app, bool dark, const ShellColors &c,
                                         const AppHandle &weak) {
  const std::string active = shell::current_theme_name(app);
  std::vector<gui::AnyElement> cards;
  const gui::Hsla hover_border = c.border;
  for (const auto &family : shell::theme_families()) {
    // An owned string, because the click listener keeps a copy after this function has returned;
    // it is also the card's id and its accessible name.
    const std::string name(dark ? family.dark : family.light);
    // Points into the app's theme list and is used only while the card is built; preview_colours
    // copies what it needs.
    const ThemeEntry *theme = nullptr;
    for (const auto &t : app.themes.entries)
      if (t.name == name)
        theme = &t;
    // With an active theme outside the built-in families no card is selected.
    const bool selected = name == active;
    auto card =
        gui::div()
            .id(name)
            .flex_row()
            .items_center()
            .w_full()
            .border(2)
            .rounded(8)
            .cursor_pointer()
            .accessible({.role = gui::AccessRole::push_button, .name = name, .selected = selected})
            .on_click(
                on_click(weak, [name](SelvorApp &a) { shell::choose_onboarding_theme(a, name); }));
    // The 2 px border is there in both states and is merely transparent when not selected, so a
    // card keeps its size when the choice moves or the pointer enters.
    if (selected)
      card.border_color(c.border_focused);
    else
      card.border_color(gui::transparent_black()).opacity(0.8f).hover([=](gui::Style &s) {
        s.border_color = hover_border;
      });
    // A theme that is not loaded leaves the card empty; it still takes the click.
    if (theme)
      card.child(theme_preview(preview_colours(*theme)));
    // The label sits beside the card, not in it, so a click on the family's name chooses nothing.
    cards.push_back(gui::div()
                        .w_full()
                        .flex_col()
                        .items_center()
                        .gap(4)
                        .child(std::move(card))
                        .child(small_text(std::string(family.label), c.text_muted)));
  }
  return cards;
}

// Both choices are the shared pieces defined below, so a change to them shows in the settings as
// well.
gui::AnyElement basics_page(SelvorApp &app, const ShellColors &c, const AppHandle &weak) {
  return gui::div()
      .id("basics-page")
      .flex_col()
      .w_full()
      .gap(28)
      .child(gui::div()
                 .flex_col()
                 .gap(10)
                 .child(section_label("Theme", c))
                 .child(theme_choices(app, c, weak)))
      .child(gui::div()
                 .flex_col()
                 .gap(10)
                 .child(section_label("Base Keymap", c))
                 .child(keymap_choices(app, c, weak)));
}

// One row of an import source.
gui::AnyElement import_row(const SelvorApp &app, shell::ImportSource source, const ShellColors &c,
                           const AppHandle &weak) {
  // The enum's value serves as the number in the element id, which keeps the rows distinct, and as
  // the source code the onboarding service takes.
  const auto code = static_cast<std::uint8_t>(source);
  // Without the service a source counts as not imported, and the row is still drawn.
  const bool imported =
      app.services.onboarding && app.services.onboarding->source_imported(app, code);
  // The hover fill starts from the tinted fill, not from the plain background, so an imported row
  // keeps its accent tint under the pointer.
  const gui::Hsla selected_fill = c.background.towards(c.text_accent, 0.1f);
  const gui::Hsla hover_fill = selected_fill.towards(c.text, 0.05f);
  const gui::Hsla hover = c.element_hover, hover_border = c.border;
  auto row = gui::div()
                 .id(gui::ElementId("onboarding-import", code))
                 .flex_row()
                 .items_center()
                 .gap(4)
                 .px(8)
                 .h(28)
                 .flex_none()
                 .border(1)
                 .rounded(4)
                 .cursor_pointer()
                 .accessible({.role = gui::AccessRole::push_button, .selected = imported})
                 .on_mouse_down(gui::MouseButton::left, on_press(weak, [source](SelvorApp &a) {
                                  shell::open_import_source(a, source);
                                }));
  // Only the look depends on this. The press listener is set either way, so an imported source can
  // be opened again.
  if (imported)
    row.bg(selected_fill)
        .border_color(c.text_accent.with_alpha(0.32f))
        .text_color(c.text_accent)
        .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover_fill); });
  else
    row.bg(c.background)
        .border_color(c.border_variant)
        .text_color(c.text)
        .hover([=](gui::Style &s) {
          s.background = gui::Fill::solid(hover);
          s.border_color = hover_border;
        });
  row.child(
      gui::div().text_size(12).child(gui::text(std::string(shell::import_source_name(source)))));
  if (imported)
    row.child(gui::svg("icons/check.svg").size(14).flex_none().color(c.text));
  return row;
}

gui::AnyElement import_page(const SelvorApp &app, const ShellColors &c, const AppHandle &weak) {
  // The zeros matter without the onboarding service: all counts stay 0, nothing is recommended and
  // all four sources appear as plain rows.
  std::array<std::size_t, shell::import_source_count> counts{};
  bool scanning = false;
  if (app.services.onboarding)
    for (std::uint8_t i = 0; i < shell::import_source_count; ++i) {
      auto scan = app.services.onboarding->discovery_scan(app, i);
      counts[i] = scan.requests;
      // One running scan is enough to set this, and a later source that is idle does not clear it.
      scanning |= scan.scanning;
    }
  // With counts {0, 12, 0, 3} Bruno gets the large card with "12 requests found", and the rows
  // below are Postman, Yaak and Insomnia. As the counts are read at each draw, the card can move
  // to another source while scans are still reporting.
  const auto recommended = shell::recommended_import_source(counts);
  auto page = gui::div()
                  .id("import-page")
                  .flex_col()
                  .w_full()
                  .gap(12)
                  .child(gui::div()
                             .flex_col()
                             .gap(4)
                             .child(section_label("Import Data", c))
                             .child(small_text("Bring your collections over from other API clients",
                                               c.text_muted)));
  // Shown only until a request turns up. When all scans end with none, this line goes too and the
  // rows stand alone.
  if (!recommended && scanning)
    page.child(small_text("Looking for collections on this machine…", c.text_placeholder));
  if (recommended) {
    const auto code = static_cast<std::uint8_t>(*recommended);
    const bool imported =
        app.services.onboarding && app.services.onboarding->source_imported(app, code);
    const gui::Hsla hover = c.element_hover;
    auto title = gui::div().flex_row().items_center().gap(6).text_size(14).text_color(c.text).child(
        gui::text("Import from " + std::string(shell::import_source_name(*recommended))));
    if (imported)
      title.child(gui::svg("icons/check.svg").size(14).flex_none().color(c.text_accent));
    // The large card acts on a completed click, while the small rows act as the button goes down;
    // both end in open_import_source.
    page.child(small_text("Detected on this machine", c.text_placeholder))
        .child(gui::div()
                   .id("onboarding-import-recommended")
                   .flex_col()
                   .gap(2)
                   .p(12)
                   .border(1)
                   .border_color(c.border_variant)
                   .rounded(6)
                   .cursor_pointer()
                   .accessible({.role = gui::AccessRole::push_button, .selected = imported})
                   .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                   .on_click(on_click(weak,
                                      [source = *recommended](SelvorApp &a) {
                                        shell::open_import_source(a, source);
                                      }))
                   .child(std::move(title))
                   .child(small_text(shell::requests_found_label(counts[code]), c.text_muted)))
        .child(small_text("Other options", c.text_placeholder));
  }
  auto rows = gui::div().flex_row().flex_wrap().gap(8);
  // The recommended source already has its card, so it is left out here: three rows with a
  // recommendation, four without.
  for (std::uint8_t i = 0; i < shell::import_source_count; ++i)
    if (!recommended || static_cast<std::uint8_t>(*recommended) != i)
      rows.child(import_row(app, static_cast<shell::ImportSource>(i), c, weak));
  page.child(std::move(rows));
  return page;
}

// Gives back the button without a listener; the caller adds its own on_click.
gui::Div nav_button(const char *id, const char *label, bool primary, const ShellColors &c) {
  // The primary button writes in the background colour because its fill is the accent. The hover
  // colour is handed over in the look, so no hover style is added here.
  components::ButtonLook look{.height = 30,
                              .padding_x = 14,
                              .radius = 6,
                              .text = primary ? c.background : c.text,
                              .text_size = 13,
                              .fixed = false,
                              .centred = true,
                              .hover_fill =
                                  primary ? c.text_accent.towards(c.text, 0.15f) : c.element_hover};
  // One is set off by its fill, the other by a 1 px border; neither has both.
  if (primary) {
    look.fill = c.text_accent;
  } else {
    look.border = 1;
    look.border_color = c.border;
  }
  return components::button(id, label, look);
}

} // namespace

// The mode is no state of its own but is read from the active theme. A press on "Dark" switches
// the theme to the dark variant of its family, and the next draw then shows that mode as selected
// with the dark cards under it.
gui::AnyElement theme_choices(const SelvorApp &app, const ShellColors &c, const AppHandle &weak) {
  const bool light = theme_is_light(app);
  auto modes = segmented_bar(c);
  // Runs over 0 for light and 1 for dark; the same number tells the two ids apart and decides
  // which end of the bar is rounded.
  for (int dark = 0; dark < 2; ++dark) {
    if (dark)
      modes.child(bar_divider(c));
    // The inequality selects the segment that fits the active theme: with a light one, light is
    // true, so dark = 0 gives true and dark = 1 gives false; with a dark one it is the other way
    // round.
    modes.child(
        choice_button(gui::ElementId("theme-mode", static_cast<std::uint64_t>(dark)), nullptr,
                      dark ? "Dark" : "Light", light != (dark == 1), dark == 0, dark == 1, c)
            .on_click(
                on_click(weak, [dark](SelvorApp &a) { shell::choose_theme_mode(a, dark == 1); })));
  }
  // The transparent rule still takes its 1 px between the cards but is not seen.
  auto cards =
      gui::div()
          .id("theme-selector-onboarding-dark-light")
          .w_full()
          .child(equal_columns(theme_cards(app, !light, c, weak), gui::transparent_black()));
  return gui::div().flex_col().gap(10).w_full().child(std::move(modes)).child(std::move(cards));
}

gui::AnyElement keymap_choices(const SelvorApp &app, const ShellColors &c, const AppHandle &weak) {
  // The position in both arrays is cast to KeymapPreset below, so both must follow that enum's
  // values. The order is not that of ImportSource, where Postman comes first.
  static constexpr std::array<const char *, 4> labels = {"Selvor", "Bruno", "Postman", "Yaak"};
  static constexpr std::array<const char *, 4> icons = {"icons/mascot.svg", "icons/bruno.svg",
                                                        "icons/postman.svg", "icons/yaak.svg"};
  auto keymaps = segmented_bar(c);
  // A divider goes before each segment except the first, which makes three for the four presets.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i)
      keymaps.child(bar_divider(c));
    const auto preset = static_cast<KeymapPreset>(i);
    keymaps.child(choice_button(gui::ElementId("base_keymap_selection", i), icons[i], labels[i],
                                app.settings.keymap_preset == preset, i == 0,
                                i + 1 == labels.size(), c)
                      // Apart from the import source of the same name.
                      .access_name(std::string(labels[i]) + " keymap")
                      .on_click(on_click(weak, [preset](SelvorApp &a) {
                        shell::choose_keymap_preset(a, preset);
                      })));
  }
  return keymaps;
}

gui::AnyElement equal_columns(std::vector<gui::AnyElement> pieces, gui::Hsla rule) {
  // Read before the pieces are moved out. An empty list gives an empty row, since the division by
  // n happens only inside the loop.
  const std::size_t n = pieces.size();
  auto row = gui::div().flex_row().w_full();
  for (std::size_t i = 0; i < n; ++i) {
    // Three pieces get a third of the width each. flex_none holds a cell to that share whatever
    // its content asks for, and the clipping cuts off what is wider.
    auto cell = gui::div()
                    .w(Length::percent(100.0f / static_cast<float>(n)))
                    .flex_none()
                    .overflow_hidden()
                    .child(std::move(pieces[i]));
    // The rule is a border of the cell itself, so it lies within the cell's share and the columns
    // still add up to the full width. The last cell has none.
    if (i + 1 < n)
      cell.border(gui::layout::Edges{0, 1, 0, 0}).border_color(rule);
    row.child(std::move(cell));
  }
  return row;
}

gui::AnyElement render_onboarding_page(SelvorApp &app, const ShellColors &c,
                                       gui::Context<SelvorApp> &cx) {
  const AppHandle weak = cx.weak_self();
  // Only 1 means the import page; any other number draws the basics.
  const bool on_import = app.shell.onboarding_page == 1;
  auto header = gui::div()
                    .flex_row()
                    .items_center()
                    .gap(12)
                    .w_full()
                    .child(welcome_logo(c))
                    .child(gui::div()
                               .grow()
                               .text_size(22)
                               .font_weight(gui::FontWeight::semibold)
                               .text_color(c.text)
                               .child(gui::text("Welcome to Selvor")));
  if (on_import)
    header.child(
        nav_button("onboarding-back", "Back", false, c).on_click(on_click(weak, [](SelvorApp &a) {
          shell::onboarding_back(a);
        })));
  // The listener keeps the page that was drawn with the button, so a press does what its label
  // said: "Continue" moves on and "Finish Setup" finishes.
  header.child(nav_button("onboarding-finish", on_import ? "Finish Setup" : "Continue", true, c)
                   .on_click(on_click(weak, [on_import](SelvorApp &a) {
                     shell::onboarding_continue_or_finish(a, on_import);
                   })));
  // Fills a narrow window and stops growing at 780 px, where the outer element centres it. Only
  // the page in view is built, so the scans are not queried while the basics are shown.
  auto column = gui::div()
                    .flex_col()
                    .w_full()
                    .max_w(780)
                    .gap(32)
                    .child(std::move(header))
                    .child(on_import ? import_page(app, c, weak) : basics_page(app, c, weak));
  // The zero minimum sizes let the page become smaller than its content in the flex layout;
  // without them it could grow past the window instead of scrolling.
  return gui::div()
      .id("onboarding-page")
      .flex_col()
      .items_center()
      .grow()
      .min_w(0)
      .min_h(0)
      .px(32)
      .pt(48)
      .pb(32)
      .overflow_y_scroll()
      .child(std::move(column));
}

} // namespace selvor::ui
