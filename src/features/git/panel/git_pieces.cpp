/*
 * Builds the small elements that the git views share, such as tooltips, modal layers and buttons,
 * and formats the counts and key hints shown in them. git_colors_of turns a theme into a
 * GitColors, and the builders copy the values they need from it, so an element keeps its colours
 * until it is built again. The text buttons take their shape from git_text_box and their behaviour
 * from live_or_not, where an empty callback means a button that cannot act. Key hints go through
 * key_hint_text, which splits the keystroke and joins the results of modifier_prefix_text and
 * key_display_name. No state is kept here between calls.
 */
#include "features/git/panel/git_pieces.h"

#include "components/click.h"
#include "components/icon_button.h"
#include "components/modal_backdrop.h"
#include "domain/text/unicode_case.h"
#include "domain/themes/theme_colors.h"
#include "features/git/git_modals.h"
#include "features/themes/themes.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <array>
#include <utility>

namespace selvor::ui::git {

// Converts the theme's colours once, so that the views read ready values. Some names differ on the
// two sides: `editor_background` is the theme's `background`, `text_accent` its `accent`. A colour
// added to GitColors must be set here too, or it does not follow the theme.
GitColors git_colors_of(const ThemeColors &t) {
  GitColors c;
  c.text = theme_hsla(t.text);
  c.text_muted = theme_hsla(t.text_muted);
  c.text_placeholder = theme_hsla(t.text_placeholder);
  c.text_disabled = theme_hsla(t.text_disabled);
  c.text_accent = theme_hsla(t.accent);
  c.border = theme_hsla(t.border);
  c.border_variant = theme_hsla(t.border_variant);
  c.border_focused = theme_hsla(t.border_focused);
  c.panel_focused_border = theme_hsla(t.panel_focused_border);
  c.editor_background = theme_hsla(t.background);
  c.panel_background = theme_hsla(t.panel_background);
  c.elevated_surface = theme_hsla(t.elevated_surface_background);
  c.element_background = theme_hsla(t.element_background);
  c.element_hover = theme_hsla(t.element_hover);
  c.element_active = theme_hsla(t.element_active);
  c.element_selected = theme_hsla(t.element_selected);
  c.info = theme_hsla(t.info);
  c.error = theme_hsla(t.error);
  c.warning = theme_hsla(t.warning);
  c.created = theme_hsla(t.created);
  c.shadow = theme_hsla(t.shadow);
  c.vcs_added = theme_hsla(t.vcs_added);
  c.vcs_modified = theme_hsla(t.vcs_modified);
  c.vcs_deleted = theme_hsla(t.vcs_deleted);
  c.vcs_conflict = theme_hsla(t.vcs_conflict);
  c.dark = t.appearance == ThemeAppearance::dark;
  return c;
}

// The shell's handle wins when it is set; otherwise the app-only runner gets the change, and an
// empty handle drops it silently. The wrapper refers to `change` without copying it, so it is
// valid only until this call returns.
void GitUpdate::operator()(const AppOnly &change) const {
  if (update_)
    update_([&](SelvorApp &a, gui::Context<SelvorApp> &) { change(a); });
  else if (app_only_)
    app_only_(change);
}

std::function<gui::AnyElement(gui::Window &)> text_tooltip(const GitColors &c, std::string title,
                                                           std::string meta) {
  // The builder runs later, when the tooltip is shown, so it owns copies of the colours and both
  // texts instead of referring to the caller's.
  return [c, title = std::move(title), meta = std::move(meta)](gui::Window &) -> gui::AnyElement {
    auto card = gui::div()
                    .id("git-tooltip")
                    .flex_row()
                    .items_center()
                    .gap(16)
                    .px(8)
                    .py(4)
                    .rounded(8)
                    .border(1)
                    .border_color(c.border_variant)
                    .bg(c.elevated_surface)
                    .shadow({{0, 10}, 30, 0, c.shadow})
                    .text_size(14)
                    .text_color(c.text)
                    .max_w(420)
                    .child(gui::div().id("git-tooltip-title").child(gui::text(title)));
    // An empty hint adds no child at all, so the card's 16 px gap does not leave a blank space
    // after the title.
    if (!meta.empty())
      card.child(
          gui::div().id("git-tooltip-hint").text_color(c.text_placeholder).child(gui::text(meta)));
    return card;
  };
}

std::function<gui::AnyElement(gui::Window &)> meta_tooltip(const GitColors &c, std::string title,
                                                           std::optional<std::string> meta,
                                                           std::vector<std::string> key_hints) {
  // Here a missing `meta` is nullopt, not an empty string as in text_tooltip: an empty string that
  // is present still adds its second line.
  return [c, title = std::move(title), meta = std::move(meta),
          hints = std::move(key_hints)](gui::Window &) -> gui::AnyElement {
    auto top = gui::div()
                   .id("git-meta-tooltip-title")
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .gap(16)
                   .text_size(14)
                   .text_color(c.text)
                   .child(gui::text(title));
    // The hints are keymap texts and are turned into display form here, so callers pass
    // "alt-enter" and the card shows "Alt-Enter". They sit in one group, which justify_between
    // pushes to the far side of the title.
    if (!hints.empty()) {
      auto keys = gui::div().flex_row().gap(4).text_color(c.text_muted);
      for (const auto &k : hints)
        keys.child(gui::text(key_hint_text(k)));
      top.child(std::move(keys));
    }
    auto card = gui::div()
                    .id("git-meta-tooltip")
                    .flex_col()
                    .mt(10)
                    .ml(8)
                    .px(8)
                    .py(4)
                    .rounded(8)
                    .border(1)
                    .border_color(c.border)
                    .bg(c.elevated_surface)
                    .shadow({{0, 4}, 12, 0, c.shadow})
                    .child(std::move(top));
    if (meta)
      card.child(gui::div()
                     .id("git-meta-tooltip-meta")
                     .text_size(12)
                     .text_color(c.text_muted)
                     .child(gui::text(*meta)));
    return card;
  };
}

// The border keeps its widths in both cases and only its colour changes, so the row's content does
// not shift when the outline comes or goes.
gui::Div git_row_frame(bool outlined, bool shown, const GitColors &c) {
  return gui::div()
      .border(gui::layout::Edges{1, 2, 1, 1})
      .border_color(outlined && shown ? c.panel_focused_border : gui::transparent_black());
}

gui::Div chevron_icon(bool collapsed, gui::Hsla color) {
  return gui::div().size(12).flex_none().child(
      gui::svg(collapsed ? "icons/stock/chevron_right.svg" : "icons/stock/chevron_down.svg")
          .size(12)
          .color(color));
}

// `icon` is a file name with its extension, such as "arrow_up.svg", looked up under icons/stock.
// The count is not grouped: 1234 is shown as "1234".
gui::Div icon_with_count(const std::string &icon, std::uint64_t count, const GitColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .child(gui::svg("icons/stock/" + icon).size(12).flex_none().color(c.text))
      .child(gui::div()
                 .h(14)
                 .px(2)
                 .text_size(10)
                 .line_height(gui::LineHeight::px(10))
                 .text_color(c.text)
                 .child(gui::text(std::to_string(count))));
}

gui::Div modal_backdrop(std::string id, GitUpdate update) {
  return components::modal_backdrop(
      std::move(id),
      [update = std::move(update)](gui::Window &) {
        // Goes through the handle because the backdrop has only the window at hand; with an empty
        // GitUpdate the press changes nothing.
        update([](SelvorApp &a) { shell::close_git_modal_on_backdrop(a); });
      },
      components::BackdropPress::stops, components::Acts::on_click);
}

// `width` is the wanted size, capped at 92% of the parent: 600 in a parent 500 px wide becomes
// 460. Only left presses are stopped, which keeps a click in the card from reaching the backdrop
// around it and closing the modal.
gui::Div modal_card(const GitColors &c, float width) {
  return gui::div()
      .flex_col()
      .w(width)
      .max_w(gui::layout::Length::percent(92))
      .p(18)
      .gap(14)
      .rounded(12)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface)
      .shadow({{0, 10}, 30, 0, c.shadow})
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

gui::Div modal_message_text(std::string text, const GitColors &c) {
  return gui::div()
      .text_size(16)
      .font_weight(gui::FontWeight::semibold)
      .text_color(c.text)
      .child(gui::text(std::move(text)));
}

components::ButtonLook header_button_look(const GitColors &c) {
  return {.height = 16, .padding_x = 1, .fixed = false, .hover_fill = c.element_hover};
}

components::TriStateColors tri_state_colors(const GitColors &c) {
  return {.border = c.border,
          .border_variant = c.border_variant,
          .background = c.editor_background,
          .element_background = c.element_background,
          .mark = c.text_accent,
          .mark_disabled = c.text_disabled};
}

std::string grouped_count(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three. For 1234567 that is at i = 1 (six left) and i = 4 (three left). The test on `i` keeps
    // 123456, with six left at the start, from becoming ",123,456".
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

// The minus is U+2012, a figure dash, and the spaces are U+2009, so a search for a plain "-" or a
// normal space will not find this text. A zero count is still shown.
gui::Div diff_stat_counts(std::uint64_t added, std::uint64_t removed, const GitColors &c) {
  return gui::div()
      .flex_row()
      .flex_none()
      .items_center()
      .gap(4)
      .text_size(12)
      .child(gui::div().text_color(c.created).child(gui::text("+\u2009" + grouped_count(added))))
      .child(
          gui::div().text_color(c.error).child(gui::text("\u2012\u2009" + grouped_count(removed))));
}

namespace {

// Stops the press before acting on it, so that the element around the button does not act on it
// too. `on_press` must not be empty, since calling an empty std::function throws; both callers
// test it first.
gui::Div::Listener<gui::MouseDownEvent> git_press(std::function<void(gui::Window &)> on_press) {
  return [on_press = std::move(on_press)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    on_press(w);
  };
}

// Adds the live or the disabled behaviour to a finished button. The disabled one gets no press
// handler, so it does not stop the press either, and its placeholder colour replaces the text
// colour set earlier by git_text_box.
gui::Div live_or_not(gui::Div d, const GitColors &c, std::function<void(gui::Window &)> on_press) {
  if (!on_press)
    return std::move(d).cursor(gui::CursorStyle::not_allowed).text_color(c.text_placeholder);
  return std::move(d)
      .cursor(gui::CursorStyle::pointing_hand)
      .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
      .on_mouse_down(gui::MouseButton::left, git_press(std::move(on_press)));
}

} // namespace

namespace {

// The 22 px text box both git text buttons share; the framed one adds its border and fill.
gui::Div git_text_box(std::string id, std::string label, const GitColors &c) {
  return gui::div()
      .id(std::move(id))
      .flex_none()
      .flex_row()
      .items_center()
      .h(22)
      .px(4)
      .rounded(4)
      .text_size(12)
      .text_color(c.text)
      .whitespace_nowrap()
      .child(gui::text(std::move(label)));
}

} // namespace

gui::Div git_button(std::string id, std::string label, const GitColors &c,
                    std::function<void(gui::Window &)> on_press) {
  auto d = git_text_box(std::move(id), std::move(label), c);
  // The frame is added before the live test, so a disabled button keeps its border and fill and
  // differs only in text colour, cursor and hover.
  d.border(1).border_color(c.border_variant).bg(c.element_background);
  return live_or_not(std::move(d), c, std::move(on_press));
}

gui::Div git_plain_button(std::string id, std::string label, const GitColors &c,
                          std::function<void(gui::Window &)> on_press) {
  return live_or_not(git_text_box(std::move(id), std::move(label), c), c, std::move(on_press));
}

gui::Div git_icon_button(std::string id, const std::string &icon, const GitColors &c,
                         std::function<void(gui::Window &)> on_press, components::Acts acts) {
  // Read before `on_press` is moved away below, as a moved-from function can no longer tell
  // whether the button was live.
  const bool live = static_cast<bool>(on_press);
  auto d = components::icon_button(
      std::move(id),
      gui::svg("icons/stock/" + icon).size(14).color(live ? c.text_muted : c.text_placeholder),
      components::IconButtonStates{.hover = c.element_hover, .fades = false}, {22, 14, 4}, live);
  if (!live)
    return std::move(d).cursor(gui::CursorStyle::not_allowed);
  // The click path leaves the handling of the press to on_left_click; the other acts as soon as
  // the button goes down, through git_press.
  if (acts == components::Acts::on_click)
    return components::on_left_click(std::move(d), std::move(on_press));
  return std::move(d).on_mouse_down(gui::MouseButton::left, git_press(std::move(on_press)));
}

// Looks for each known name in turn, so the order and repeats of the input do not matter:
// {"shift", "ctrl"} gives "Ctrl-Shift-". "super" and "cmd" together give one "Super-". Names must
// be lower case, and unknown ones are left out.
std::string modifier_prefix_text(const std::vector<std::string> &modifiers) {
  auto has = [&](std::string_view m) {
    for (const auto &x : modifiers)
      if (x == m)
        return true;
    return false;
  };
  std::string out;
  if (has("ctrl"))
    out += "Ctrl-";
  if (has("super") || has("cmd"))
    out += "Super-";
  if (has("alt"))
    out += "Alt-";
  if (has("shift"))
    out += "Shift-";
  return out;
}

// The two page keys have a capital inside the word, which upper-casing the first character alone
// cannot give.
std::string key_display_name(std::string_view key) {
  if (key == "pagedown")
    return "PageDown";
  if (key == "pageup")
    return "PageUp";
  // Needed because `first` starts at 1: on an empty key, the later `key.substr(first)` would throw
  // std::out_of_range.
  if (key.empty())
    return {};
  // The first character's full upper-case mapping, which may be longer ("\u00DF" gives "SS").
  std::size_t first = 1;
  // Steps over UTF-8 continuation bytes, whose top two bits are 10, so a character is not cut in
  // half. For "é", stored as C3 A9, `first` ends at 2.
  while (first < key.size() && (static_cast<unsigned char>(key[first]) & 0xC0U) == 0x80U)
    ++first;
  return unicode_upper(key.substr(0, first)) + std::string(key.substr(first));
}

std::string key_hint_text(std::string_view keystroke) {
  std::vector<std::string> parts;
  // Cuts at each dash: "ctrl-shift-enter" gives "ctrl", "shift" and "enter". The last piece is
  // added even when empty, so `parts` has at least one entry after the loop and back() is valid.
  for (std::size_t start = 0;;) {
    const auto dash = keystroke.find('-', start);
    if (dash == std::string_view::npos) {
      parts.emplace_back(keystroke.substr(start));
      break;
    }
    parts.emplace_back(keystroke.substr(start, dash - start));
    start = dash + 1;
  }
  std::string key = std::move(parts.back());
  parts.pop_back();
  // A text ending in "-" names the minus key ("ctrl--"): the empty last part and the one before
  // it stand for it. "ctrl-" is no keystroke the keymap takes, so it is left a lone "-".
  if (key.empty()) {
    // "ctrl--" was cut into "ctrl", "" and "": the last is already taken, and dropping the other
    // leaves "ctrl", hence "Ctrl--". For an empty text nothing is left in `parts`, so it is tested
    // before pop_back.
    key = "-";
    if (!parts.empty())
      parts.pop_back();
  }
  return modifier_prefix_text(parts) + key_display_name(key);
}

} // namespace selvor::ui::git
