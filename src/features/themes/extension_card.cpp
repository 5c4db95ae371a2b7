/*
 * Draws one extension as a card of three rows: title and buttons, description and downloads,
 * authors and repository link. render_extension_card decides from the row's versions and the set
 * of running operations which buttons appear and whether they react, and action_button builds each
 * of them. A press reaches the theme registry through install_card_extension or
 * uninstall_card_extension. Handlers keep their own copies of ids, addresses and colours, because
 * they run after the drawing call has returned.
 */
#include "features/themes/extension_card.h"

#include "components/text_lines.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "features/settings/settings_views.h"
#include "features/themes/app_themes.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "shell/bar_tooltip.h"

#include <fmt/format.h>

namespace selvor::ui {
namespace {

using gui::ElementId;

gui::AnyElement sized(std::string text, float size, gui::Hsla color) {
  return gui::div().text_size(size).text_color(color).whitespace_nowrap().child(
      gui::text(std::move(text)));
}

// The title group's texts keep one line height whatever their size.
gui::AnyElement title_text(std::string text, float size, gui::Hsla color) {
  return components::sized_text(std::move(text), color, size).whitespace_nowrap();
}

// Darker by `f`, the alpha moving towards opaque by the same part.
gui::Hsla darkened(gui::Hsla c, float f) { return c.towards(gui::black(), f); }

// The values index the id and label tables in action_button, so all three must keep the same
// order.
enum class Action : unsigned char { install, upgrade, uninstall };

// Builds one button of a card. Uninstall is outlined, while Install and Upgrade are filled with a
// light accent tint, and only Install carries an icon.
gui::AnyElement action_button(Action action, std::size_t index, bool busy, const std::string &id,
                              const ShellColors &c, const shell::ViewUpdate &update) {
  static constexpr const char *ids[] = {"extension-install", "extension-upgrade",
                                        "extension-remove"};
  static constexpr const char *labels[] = {"Install", "Upgrade", "Uninstall"};
  const auto k = static_cast<std::size_t>(action);
  const gui::Hsla tint = c.background.towards(c.text_accent, 0.1f);
  auto button = gui::div()
                    .id(ElementId(ids[k], index))
                    .flex_row()
                    .flex_none()
                    .h(22)
                    .px(4)
                    .gap(4)
                    .items_center()
                    .rounded(4);
  if (action == Action::uninstall)
    button.border(1).border_color(c.border_variant);
  else
    button.bg(tint);
  if (action == Action::install)
    button.child(components::svg_icon("icons/stock/download.svg",
                                      busy ? c.text_placeholder : c.text_muted, 14));
  button.child(sized(labels[k], 14, busy ? c.text_placeholder : c.text));
  // Returns before any hover or press handler is attached, so a second operation cannot be started
  // from this card while one is running.
  if (busy)
    return button.cursor(gui::CursorStyle::not_allowed);
  if (action == Action::uninstall) {
    // Copied out of the colour set so that the handler does not hold a reference to it after this
    // call.
    const gui::Hsla hover = c.element_hover, edge = c.border;
    button.hover([=](gui::Style &s) {
      s.background = gui::Fill::solid(hover);
      s.border_color = edge;
    });
  } else {
    // The hover goes 20% towards black in a dark theme but only 5% in a light one.
    const gui::Hsla hover = darkened(tint, c.dark ? 0.2f : 0.05f);
    button.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); });
  }
  // Acts when the mouse button goes down, not on release. Upgrade takes the same path as Install.
  return button.cursor_pointer().on_mouse_down(
      gui::MouseButton::left, settings_press(update, [action, id](SelvorApp &a, gui::Window &) {
        if (action == Action::uninstall)
          uninstall_card_extension(a, id);
        else
          install_card_extension(a, id);
      }));
}

} // namespace

// Writes a number with a comma between groups of three digits. A comma goes in wherever the digits
// still to come are a multiple of three: in 1234567 that is with six and with three left, giving
// "1,234,567". The check on the first position keeps 123 from starting with a comma.
std::string grouped_count(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += ',';
    out += digits[i];
  }
  return out;
}

bool opens_in_browser(std::string_view url) {
  const std::string lower = ascii_lower(url);
  if (!lower.starts_with("http://") && !lower.starts_with("https://"))
    return false;
  for (unsigned char ch : url)
    if (ch <= 0x20 || ch == 0x7f)
      return false;
  return true;
}

gui::AnyElement render_extension_card(const std::set<std::string> &installing, std::size_t index,
                                      ExtensionRow row, const ShellColors &c,
                                      const shell::ViewUpdate &update) {
  const std::string shown_version = row.version.value_or(row.installed_version.value_or(""));
  // With 1.3 listed and 1.2 installed, the title reads "v1.3 (v1.2 installed)" and the card offers
  // both Upgrade and Uninstall. If either version is unknown there is no upgrade.
  const bool upgrade =
      row.version && row.installed_version && *row.version != *row.installed_version;
  // Looked up by extension, not by button, so all the buttons of the card are disabled together.
  const bool busy = installing.contains(row.id);

  // The title may shrink below the width of its text, so a long name is clipped and the buttons
  // beside it keep their full width.
  auto title = gui::div()
                   .flex_row()
                   .items_center()
                   .gap(8)
                   .shrink(1)
                   .min_w(0)
                   .whitespace_nowrap()
                   .overflow_hidden()
                   .child(title_text(row.name, 16, c.text))
                   .child(title_text("v" + shown_version, 14.08f, c.text_muted));
  if (upgrade)
    title.child(title_text("(v" + *row.installed_version + " installed)", 14.08f, c.text));
  title.child(gui::div()
                  .flex_none()
                  .px(4)
                  .rounded(4)
                  .border(1)
                  .border_color(c.border)
                  .bg(c.element_background)
                  .font_family("JetBrains Mono")
                  .text_size(10)
                  .text_color(c.text)
                  .child(gui::text("Themes")));

  auto actions = gui::div().flex_row().flex_none().items_center().gap(4);
  if (!row.installed_version) {
    actions.child(action_button(Action::install, index, busy, row.id, c, update));
  } else {
    if (upgrade)
      actions.child(action_button(Action::upgrade, index, busy, row.id, c, update));
    actions.child(action_button(Action::uninstall, index, busy, row.id, c, update));
  }

  auto detail = gui::div().flex_row().items_center().justify_between().gap(8);
  // A description of nothing but blanks is treated as missing; otherwise the text is shown as it
  // came, untrimmed.
  if (row.description && !trim_unicode(*row.description).empty())
    detail.child(gui::div()
                     .min_w(0)
                     .whitespace_nowrap()
                     .overflow_hidden()
                     .text_ellipsis()
                     .text_size(12)
                     .text_color(c.text)
                     .child(gui::text(*row.description)));
  // A count of zero is still shown; the text is left out only when the count is unknown.
  if (row.download_count)
    detail.child(gui::div().flex_none().text_size(12).text_color(c.text).child(
        gui::text("Downloads: " + grouped_count(*row.download_count))));

  std::string authors;
  for (const std::string &a : row.authors)
    authors += (authors.empty() ? "" : ", ") + a;
  // Without a repository this stays an empty box, and the footer keeps its two-part layout.
  auto repository = gui::div().flex_row().flex_none().items_center().gap(4);
  if (row.repository) {
    // The press handler captures this copy, since the row belongs to this call and is gone by the
    // time of a press.
    const std::string url = *row.repository;
    // This test only picks the icon. Whether the address may be opened is decided separately, when
    // it is pressed.
    const char *icon =
        url.contains("github.com") ? "icons/stock/github.svg" : "icons/stock/link.svg";
    const gui::Hsla hover = c.element_hover;
    repository.child(gui::div()
                         .id(ElementId("extension-repository", index))
                         .size(18)
                         .flex_none()
                         .flex_row()
                         .items_center()
                         .justify_center()
                         .rounded(4)
                         .cursor_pointer()
                         .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                         .tooltip(bar_tooltip("", "Visit Extension Repository", std::nullopt, c))
                         .on_mouse_down(gui::MouseButton::left,
                                        settings_press(update,
                                                       [url](SelvorApp &, gui::Window &w) {
                                                         // Only a web address goes to the browser.
                                                         if (opens_in_browser(url))
                                                           w.app().platform().open_url(url);
                                                       }))
                         .child(components::svg_icon(icon, c.text, 14)));
  }
  // The authors' box may shrink and ends in an ellipsis, so a long list of names does not push the
  // repository button out.
  auto footer =
      gui::div()
          .flex_row()
          .w_full()
          .items_center()
          .justify_between()
          .child(gui::div()
                     .flex_row()
                     .items_center()
                     .gap(4)
                     .min_w(0)
                     .child(components::svg_icon("icons/stock/person.svg", c.text_muted, 12))
                     .child(gui::div()
                                .min_w(0)
                                .whitespace_nowrap()
                                .overflow_hidden()
                                .text_ellipsis()
                                .text_size(12)
                                .text_color(c.text_muted)
                                .child(gui::text(std::move(authors)))))
          .child(std::move(repository));

  // Half transparency is set on a copy, which leaves the shared colour set as it was.
  gui::Hsla surface = c.elevated_surface_background;
  surface.a = 0.5f;
  // The height is fixed and the overflow hidden, so cards stay equally tall whether or not a
  // description, a download count or a repository is present.
  return gui::div()
      .id(ElementId("extension-card", index))
      .flex_col()
      .w_full()
      .h(110)
      .flex_none()
      .p(12)
      .gap(8)
      .rounded(6)
      .border(1)
      .border_color(c.border_variant)
      .bg(surface)
      .overflow_hidden()
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .gap(8)
                 .child(std::move(title))
                 .child(std::move(actions)))
      .child(std::move(detail))
      .child(std::move(footer));
}

} // namespace selvor::ui
