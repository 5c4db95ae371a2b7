/*
 * Turns the sync state held in a Frame into elements: side_panel_view builds the panel from top to
 * bottom, and prompt_card_view builds the smaller column for the settings page. Both take their
 * waiting card from prompt_card and their repository form from connect_form. The small builders
 * for buttons, cut labels, tooltips and menu rows are shared with the panel's other parts. Presses
 * go back to SelvorApp through handlers that copy what they need, as they run after the drawing is
 * done. Drawing has one effect of its own: menu rows register for the keyboard, so the keyboard
 * frame must begin before an open menu is built.
 */
#include "features/sync/sync_side_panel.h"

#include "components/button.h"
#include "components/icon_button.h"
#include "components/text_lines.h"
#include "domain/persistence/data_layout.h"
#include "features/git/git.h"
#include "features/settings/settings.h"
#include "features/sync/sync_panel_parts.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "shell/bar_tooltip.h"
#include "shell/focus.h"
#include "shell/layout_state.h"

namespace selvor::ui {
namespace sync_panel {

// Moves the accent a 0.14 share towards the text colour, so the hover follows the theme: darker
// where the text is dark, lighter where it is light.
gui::Hsla accent_hover(const ShellColors &c) { return c.text_accent.towards(c.text, 0.14f); }

// Only the shape of a row. It has no fill and no press of its own; menu_nav_item adds both.
gui::Div menu_entry_row(gui::ElementId id) {
  return gui::div()
      .id(std::move(id))
      .h(24)
      .px(6)
      .gap(6)
      .rounded(4)
      .flex_row()
      .items_center()
      .cursor_pointer();
}

// Makes one row answer to both keyboard and pointer. The id given here is the key for the keyboard
// entry and its highlight, so it must be unique in the open menu and stay the same from one
// drawing to the next.
gui::Div menu_nav_item(const PanelFrame &f, gui::Div row, const std::string &id,
                       std::function<void(SelvorApp &)> action) {
  // Registers a copy of the action. This has to come before the press handler below, which moves
  // the action away and would leave nothing dependable to register.
  collection_git::register_menu_nav_entry(id, action, false);
  const gui::Hsla hover = f.c.element_hover;
  // The entry reached by keyboard gets the same fill as one under the pointer.
  if (collection_git::is_menu_nav_highlighted(id))
    row.bg(hover);
  return row.hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .on_mouse_down(gui::MouseButton::left,
                     press(f, [action = std::move(action)](SelvorApp &a, auto &, gui::Window &) {
                       // The action runs first and the menus close after it. Closing belongs to
                       // the press alone: the registered copy is the bare action.
                       action(a);
                       sync::close_menus(a);
                     }));
}

namespace {
// Holds the measures that primary and secondary buttons share, so the two can stand in one row at
// equal height and differ in colour only.
gui::Div card_button(gui::ElementId id, std::string label, gui::Hsla fill, gui::Hsla hover,
                     gui::Hsla text) {
  return components::button(std::move(id), std::move(label),
                            {.height = 24,
                             .padding_x = 8,
                             .radius = 5,
                             .fill = fill,
                             .text = text,
                             .text_size = 11.5f,
                             .weight = gui::FontWeight::medium,
                             .fixed = false,
                             .centred = true,
                             .hover_fill = hover});
}
} // namespace

// The label takes the background colour, to stand out against the accent fill.
gui::Div primary_button(gui::ElementId id, std::string label, const ShellColors &c) {
  return card_button(std::move(id), std::move(label), c.text_accent, accent_hover(c), c.background);
}

gui::Div secondary_button(gui::ElementId id, std::string label, const ShellColors &c) {
  return card_button(std::move(id), std::move(label), c.element_background, c.element_hover,
                     c.text);
}

// One line of text that ends in an ellipsis when space runs out. The zero minimum width matters
// inside a row: without it the item would not shrink below its text, and would push its neighbours
// aside instead of being cut.
gui::Div cut_text(std::string text, float size, gui::Hsla color) {
  return gui::div()
      .min_w(0)
      .overflow_hidden()
      .whitespace_nowrap()
      .text_ellipsis()
      .text_size(size)
      .text_color(color)
      .child(gui::text(std::move(text)));
}

std::function<gui::AnyElement(gui::Window &)> tip(std::string text, const ShellColors &c) {
  return bar_tooltip("", std::move(text), std::nullopt, c);
}

namespace {

// A missing count shows the label alone, while a count of 0 shows "(0)". Both tabs grow from a
// zero basis and so are equally wide, whatever their labels and counts.
gui::AnyElement tab(const Frame &f, const char *id, const char *label, std::optional<int> count,
                    SyncPanelTab value) {
  const ShellColors &c = f.c;
  const bool selected = f.v.state.tab == value;
  const gui::Hsla hover = c.element_hover;
  auto t = components::button(id, label,
                              {.gap = 4,
                               .radius = 0,
                               .text = selected ? c.text : c.text_placeholder,
                               .text_size = 12,
                               .fixed = false,
                               .centred = true,
                               .hover_fill = hover})
               .grow()
               .shrink()
               .basis(0)
               .h_full()
               .border(gui::layout::Edges{0, 0, 1, 0})
               .border_color(selected ? c.border : c.border.with_alpha(0.6f))
               .on_mouse_down(gui::MouseButton::left,
                              press(f, [value](SelvorApp &a, auto &, gui::Window &) {
                                sync::show_panel_tab(a, value);
                              }));
  // Only the tab that isn't selected gets a fill, which sets it back; the selected one lets the
  // panel's own background through.
  if (!selected)
    t.bg(c.background.with_alpha(0.6f));
  if (count)
    t.child(gui::div()
                .id(std::string(id) + "-count")
                .text_size(10.5f)
                .text_color(c.text_placeholder)
                .child(gui::text("(" + std::to_string(*count) + ")")));
  return t;
}

// How many kinds of data the sync covers. Environments count only when there is also a key for
// them: with history, favorites and environments switched on the result is 2 without a key and 3
// with one. Without a repository there is no number at all, rather than 0.
std::optional<int> scope_count(const SyncPanelView &v) {
  if (!v.remote)
    return std::nullopt;
  const SyncScope &s = v.remote->scope;
  return int(s.history) + int(s.favorites) + int(s.collections) + int(s.settings) +
         int(s.environments && v.has_env_key);
}

gui::AnyElement scope_header(const Frame &f) {
  const ShellColors &c = f.c;
  // The branch name is derived from the workspace's id, not its name, and stays empty when no sync
  // workspace is set. The chip then falls back to the workspace name and the tooltip to a general
  // sentence.
  const std::string branch =
      f.v.sync_workspace_id ? persistence::path_safe_name(*f.v.sync_workspace_id) : std::string();
  // What is shown and what is copied may differ: the chip carries the display name, while the
  // tooltip and the clipboard get the branch name itself.
  const std::string shown =
      branch.empty() ? f.v.sync_workspace_name : branch_display_name(f.v, branch);
  const std::string tooltip = branch.empty()
                                  ? std::string("This workspace's branch in the sync repo")
                                  : "Branch `" + branch + "` — click to copy";
  const bool open = f.p.view_options_open;
  const gui::Hsla hover = c.element_hover;
  auto chip = gui::div()
                  .id("sync-branch-name")
                  .h(22)
                  .px(6)
                  .gap(4)
                  .min_w(0)
                  .rounded(4)
                  .flex_row()
                  .items_center()
                  .cursor_pointer()
                  .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
                  .tooltip(tip(tooltip, c))
                  .on_mouse_down(gui::MouseButton::left,
                                 press(f,
                                       [branch](SelvorApp &a, auto &cx, gui::Window &) {
                                         copy_with_status(a, cx, branch, "Copied branch name");
                                       }))
                  .child(components::svg_icon("icons/refresh-sync.svg", c.text_placeholder, 12))
                  .child(cut_text(shown, 11.5f, c.text_muted));
  auto options =
      components::icon_button("sync-view-options", "icons/sliders.svg", c.text_placeholder, hover,
                              {22, 14, 4})
          .relative()
          .on_mouse_down(gui::MouseButton::left, press(f, [](SelvorApp &a, auto &, gui::Window &) {
                           sync::toggle_view_options_menu(a);
                         }));
  // The options menu is built only while open and hangs on its button, which is relative for that
  // purpose.
  if (open)
    options.bg(c.element_hover).child(gui::deferred(view_options_menu(f.p), 1));
  return gui::div()
      .id("sync-scope-header")
      .w_full()
      .flex_none()
      .min_h(32)
      .pl(4)
      .pr(8)
      .gap(4)
      .flex_row()
      .items_center()
      .justify_between()
      .child(std::move(chip))
      .child(std::move(options));
}

} // namespace
} // namespace sync_panel

// The last part of a repository's url or path, without ".git". For "host:team/notes.git/" the
// slash goes first, then ".git", and the cut after the last separator leaves "notes".
std::string sync_repository_name(std::string_view url) {
  // Slashes must go before the suffix is tested, or "notes.git/" would not be seen to end in
  // ".git".
  while (url.ends_with('/'))
    url.remove_suffix(1);
  while (url.ends_with(".git"))
    url.remove_suffix(4);
  // The colon covers the short form "host:notes", which has no slash, and the backslash covers
  // Windows paths.
  const auto cut = url.find_last_of("/:\\");
  // With no separator the rest is already the name. With one at the very end, as in "team/" left
  // over from "team/.git", cutting would give an empty name, so the rest is returned whole.
  if (cut == std::string_view::npos || cut + 1 == url.size())
    return std::string(url);
  return std::string(url.substr(cut + 1));
}

namespace sync_panel {

// Returns nothing when the form is closed and no step waits, so the settings page adds no empty
// column. When both are up, the form stands above the card.
std::optional<gui::AnyElement> prompt_card_view(const Frame &f) {
  const ShellColors &c = f.c;
  const SyncPanelView &v = f.v;
  auto card = prompt_card(f);
  if (!v.state.connect_form_open && !card)
    return std::nullopt;
  // A column, so that a card is as wide as the page and its text wraps.
  auto box = [&](const char *id) {
    return gui::div()
        .id(id)
        .flex_col()
        .ml(32)
        .mr(32)
        .mb(8)
        .rounded(6)
        .border(1)
        .border_color(c.border_variant)
        .overflow_hidden();
  };
  auto col = gui::div().flex_col().w_full();
  // Connect… and Change URL open the form here: the side panel may not be shown at all.
  if (v.state.connect_form_open)
    col.child(box("settings-sync-connect").child(connect_form(f)));
  if (card)
    col.child(box("settings-sync-banner").child(std::move(*card)));
  return col;
}

// Children are added in the order they appear from top to bottom, so moving a block here moves it
// on the screen.
gui::AnyElement side_panel_view(const Frame &f, const SidePanelInputs &in) {
  const ShellColors &c = f.c;
  const SyncPanelView &v = f.v;
  // The open menu's entries register anew below, for Up, Down, Home, End and Enter.
  if (in.selector_open)
    collection_git::begin_menu_nav_frame(true);
  auto root = gui::div()
                  .id("sync-side-panel")
                  .flex_col()
                  .relative()
                  .h_full()
                  .w(in.width)
                  .min_w(layout::sync_panel_min_width)
                  .min_h(0)
                  // Shrinks down to its minimum when the window narrows after a wide drag.
                  .shrink()
                  .overflow_hidden()
                  .bg(c.panel_background)
                  .border(gui::layout::Edges{0, 0, 0, 1})
                  .border_color(c.border);
  // An empty branch list passes no count, so the tab reads "Branches" and not "Branches (0)".
  root.child(
      gui::div()
          .id("sync-tabs")
          .flex_row()
          .w_full()
          .h(32)
          .flex_none()
          .child(tab(f, "sync-tab-scope", "Scope", scope_count(v), SyncPanelTab::scope))
          .child(gui::div().w(1).h_full().flex_none().bg(c.border_variant))
          .child(tab(f, "sync-tab-branches", "Branches",
                     v.branches.empty() ? std::nullopt : std::optional<int>(int(v.branches.size())),
                     SyncPanelTab::branches)));
  if (v.state.tab == SyncPanelTab::branches) {
    root.child(branch_list(f.p));
  } else {
    auto scope = gui::div().id("sync-scope").flex_col().grow().min_w(0).min_h(0);
    // Without a repository there is no branch to name and no changes to list, so one card replaces
    // both the header and the list.
    if (!v.remote)
      scope.child(not_connected_card(f.p));
    else
      scope.child(scope_header(f)).child(changes_list(f.p));
    root.child(std::move(scope));
  }
  // Stands outside the choice of tab, so a waiting step is visible under either of them.
  if (auto card = prompt_card(f))
    root.child(std::move(*card));
  // The dialog shows the message itself while it is drawn over the window.
  if (v.message && !in.dialog_shown)
    root.child(gui::div()
                   .id("sync-status-line")
                   .w_full()
                   .flex_none()
                   .py(4)
                   .px(8)
                   .border(gui::layout::Edges{1, 0, 0, 0})
                   .border_color(c.border_variant)
                   .text_size(11)
                   .line_height(gui::LineHeight::px(15))
                   .text_color(c.text_placeholder)
                   .child(components::text_lines(*v.message)));
  // The bar is always there; the row after it varies. With a repository and the form open under
  // the settings page, the first test fails and the connected row is shown instead.
  root.child(repository_bar(f.p));
  // Under the settings page, which draws the form itself, the panel leaves it out: one field
  // takes the typing. With no repository there is then no second row at all.
  if ((!v.remote || v.state.connect_form_open) && !in.settings_open)
    root.child(connect_form(f));
  else if (v.remote)
    root.child(connected_row(f.p));
  // The handle is optional: without a callback the panel is drawn without one.
  if (in.resize_handle)
    root.child(in.resize_handle());
  return root;
}

} // namespace sync_panel
} // namespace selvor::ui
