/*
 * Builds the git panel's popup menus, the co-author picker and the split buttons that menus hang
 * from. Functions that know the panel's state turn it into plain rows, and one shared renderer
 * turns rows into a card, so what a menu offers is kept apart from how it looks. While drawing,
 * usable rows are also registered with the menus' keyboard navigation, which shares their
 * handlers. Choices go through the update callback to the application state, and open menus and
 * submenus are remembered there, not in the elements, which are rebuilt from it.
 */
#include "features/git/panel/git_menu.h"

#include "app/build_info.h"
#include "components/click.h"
#include "components/icon_button.h"
#include "domain/git/co_authors.h"
#include "features/git/changes_list.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/graph/git_graph.h"
#include "features/git/menu_nav.h"
#include "features/git/panel/panel_view_actions.h"
#include "features/git/panel_actions.h"
#include "features/git/picker/git_picker.h"
#include "gui/core/app.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"

#include <algorithm>
#include <utility>

namespace selvor::ui::git {

namespace cg = collection_git;

namespace {

// The co-author picker's card.
gui::Div menu_card(std::string id, const GitColors &c) {
  // Occluding and stopping the left press keep the pointer from acting on what lies beneath the
  // card.
  return gui::div()
      .id(std::move(id))
      .flex_col()
      .min_w(200)
      .p(4)
      .gap(1)
      .rounded(8)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface)
      .shadow({{0, 4}, 12, 0, c.shadow})
      .occlude()
      .on_mouse_down(gui::MouseButton::left,
                     [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); });
}

// The look of the option menus' cards.
gui::Div git_menu_card_look(std::string id, const GitColors &c) {
  // Holds looks only, with no pointer handling, so that a row's detail card can share it with the
  // menu cards. Behaviour belongs in git_menu_card.
  return gui::div()
      .id(std::move(id))
      .relative()
      .flex_col()
      .rounded(8)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.elevated_surface)
      .text_size(14)
      .line_height(gui::LineHeight::factor(1.618f))
      .shadow({{0, 2}, 3, 0, gui::black().with_alpha(0.12f)})
      .shadow({{0, 1}, 0, 0, gui::black().with_alpha(c.dark ? 0.06f : 0.03f)});
}

// The card of a menu: a press inside it goes no further.
gui::Div git_menu_card(std::string id, const GitColors &c) {
  // Right presses are stopped as well as left ones, so a right press on a menu does not reach the
  // handlers of the elements around it.
  auto stop = [](const gui::MouseDownEvent &, gui::Window &w) { w.stop_propagation(); };
  return git_menu_card_look(std::move(id), c)
      .occlude()
      .on_mouse_down(gui::MouseButton::left, stop)
      .on_mouse_down(gui::MouseButton::right, stop);
}

// The entry as the menus' keyboard knows it, by its own id, around its row frame.
gui::Div menu_entry(const std::string &id) { return gui::div().id(id).relative().w_full(); }

// Draws the row's box and its pointer feedback but attaches no action; add_rows does that. The
// caller passes the keyboard highlight in, and a row that is not enabled gets neither the hand
// cursor nor the hover colour.
gui::Div menu_item_frame(const std::string &id, bool enabled, bool highlighted,
                         const GitColors &c) {
  auto frame = gui::div()
                   .id(id)
                   .relative()
                   .w_full()
                   .min_h(22.652f)
                   .flex_row()
                   .items_center()
                   .justify_between()
                   .px(6)
                   .gap(4)
                   .rounded(4);
  if (highlighted)
    frame.bg(c.element_selected);
  if (enabled)
    frame.cursor(gui::CursorStyle::pointing_hand).hover([h = c.element_hover](gui::Style &s) {
      s.background = gui::Fill::solid(h);
    });
  return frame;
}

// The zero minimum width lets the label shrink below its text, which the ellipsis needs in a
// narrow row.
gui::Div menu_item_label(const std::string &text, gui::Hsla color) {
  return gui::div()
      .min_w(0)
      .overflow_hidden()
      .whitespace_nowrap()
      .text_ellipsis()
      .text_size(14)
      .text_color(color)
      .child(gui::text(text));
}

// The icon is a file name with its extension, looked up under icons/stock/.
gui::AnyElement menu_item_icon(const std::string &icon, gui::Hsla color) {
  return gui::svg("icons/stock/" + icon).size(14).flex_none().color(color);
}

// The left part of a row: the check column or the icon, then the label.
gui::Div menu_item_inner(const OptionRow &row, bool enabled, const GitColors &c) {
  auto inner = gui::div()
                   .id(row.id + "-inner")
                   .grow()
                   .min_w(0)
                   .overflow_hidden()
                   .flex_row()
                   .items_center()
                   .gap(6);
  // A check row keeps its 14 px column even when unchecked, so labels line up and do not move when
  // the mark appears. The check column wins over an icon: a check row that also names an icon does
  // not show it.
  if (row.kind == OptionRow::Kind::check)
    inner.child(gui::div().size(14).flex_none().child(
        row.checked ? gui::AnyElement(gui::svg("icons/stock/check.svg")
                                          .size(14)
                                          .color(enabled ? c.text_accent : c.text_muted))
                    : gui::AnyElement(gui::div())));
  else if (row.icon)
    inner.child(menu_item_icon(*row.icon, c.text_muted));
  return inner.child(menu_item_label(row.label, enabled ? c.text : c.text_placeholder));
}

// Every menu is a list of at most three quarters of the window's height that scrolls, but one
// with a detail card or a submenu: those are drawn beside the card, where a scrolling list
// would clip them (the commit menu and the history menu, a few rows each).
bool rows_draw_beside(const std::vector<OptionRow> &rows) {
  // A submenu row counts even while closed, so the card does not switch between scrolling and not
  // scrolling when the submenu opens.
  return std::ranges::any_of(rows, [](const OptionRow &r) {
    return r.description.has_value() || r.state == OptionRow::State::submenu;
  });
}

// The zero minimum height and the shrink let the list become shorter than its rows when the card's
// height is limited. Without them it would keep its full height and have nothing to scroll.
gui::Div menu_list(std::string id, bool scrolls) {
  auto list = gui::div().id(std::move(id)).flex_col().pt(4).pb(4).min_h(0).shrink();
  if (scrolls)
    list.overflow_y_scroll();
  return list;
}

// Appends the rows in order, and calls itself for an open submenu. Separators, sections and
// submenus are each finished with a continue, so the code after them deals with ordinary rows
// only, enabled or disabled. Handlers are copied into the closures because the row vector is
// usually a temporary of the caller, gone before anyone clicks.
void add_rows(gui::Div &list, const std::vector<OptionRow> &rows, bool keep_open,
              const GitColors &c, const GitUpdate &update, bool details_right = false) {
  // While a submenu of this card is open, the pointer on any other row closes it.
  std::function<void(SelvorApp &)> close_submenus;
  for (const auto &row : rows)
    if (row.state == OptionRow::State::submenu && row.submenu_open && row.on_submenu) {
      // Each open submenu wraps the closer built so far. With A and B open, the final function
      // closes A and then B; with none open it stays empty and the rows below get no hover handler
      // for it.
      auto previous = std::move(close_submenus);
      close_submenus = [previous, on = row.on_submenu](SelvorApp &a) {
        if (previous)
          previous(a);
        on(a, false);
      };
    }
  for (const auto &row : rows) {
    if (row.state == OptionRow::State::separator) {
      list.child(gui::div().h(1).w_full().flex_none().mt(6).mb(6).bg(c.border_variant));
      continue;
    }
    // A heading is not registered for the keyboard and has no handler, so it can be neither
    // highlighted nor chosen.
    if (row.state == OptionRow::State::section) {
      list.child(gui::div().w_full().px(2).pb(4).child(gui::div()
                                                           .h(20)
                                                           .px(8)
                                                           .flex_row()
                                                           .items_center()
                                                           .whitespace_nowrap()
                                                           .text_size(12)
                                                           .text_color(c.text_muted)
                                                           .child(gui::text(row.label))));
      continue;
    }
    if (row.state == OptionRow::State::submenu) {
      // Opening goes through the row's own callback, which records the state; the submenu is drawn
      // when the rows are next built with submenu_open set. The same function serves hover, press
      // and keyboard.
      const auto open_it = [on = row.on_submenu](SelvorApp &a) {
        if (on)
          on(a, true);
      };
      // The last argument says that choosing the entry keeps the menus open. It is true here
      // because choosing this row opens more of the menu instead of finishing with it.
      cg::register_menu_nav_entry(row.id, open_it, true);
      auto inner = menu_item_inner(row, true, c);
      auto r =
          menu_item_frame(row.id + "-row", true, cg::is_menu_nav_highlighted(row.id), c)
              .child(std::move(inner))
              .child(menu_item_icon("chevron_right.svg", c.text_muted))
              .on_hover([update, open_it, open = row.submenu_open](bool hovered, gui::Window &) {
                if (hovered && !open)
                  update(open_it);
              })
              .on_mouse_down(gui::MouseButton::left,
                             [update, open_it](const gui::MouseDownEvent &, gui::Window &w) {
                               w.stop_propagation();
                               update(open_it);
                             });
      // The submenu is a child of the row's frame, which is positioned relative, so its offsets
      // are measured from the row. It starts at the row's right edge and is pulled back by 1 to
      // overlap it.
      if (row.submenu_open) {
        // This list scrolls by itself, since the parent card neither scrolls nor clips when it
        // holds a submenu. The height is limited only if the row gives a maximum, as history_menu
        // does.
        auto sub_list =
            menu_list(row.id + "-submenu-list", false).w(row.submenu_width).overflow_scroll();
        if (row.submenu_max_height)
          sub_list.max_h(*row.submenu_max_height);
        // Choosing a row of a submenu closes every menu, whatever the card that holds it.
        add_rows(sub_list, row.submenu, false, c, update);
        r.child(gui::div()
                    .absolute()
                    .top(0)
                    .left(gui::layout::Length::percent(100))
                    .ml(-1)
                    .child(git_menu_card(row.id + "-submenu", c).child(std::move(sub_list))));
      }
      list.child(menu_entry(row.id).child(std::move(r)));
      continue;
    }
    // An enabled row without a handler is treated as disabled: it is dimmed, not registered and
    // not clickable. A disabled row may carry a handler, which then goes unused.
    const bool live = row.state == OptionRow::State::enabled && row.handler;
    // Either the whole menu or the single row can ask to stay open. The keyboard entry and the
    // click both use this value, so the two ways of choosing agree.
    const bool stays = keep_open || row.keep_open;
    if (live)
      cg::register_menu_nav_entry(row.id, row.handler, stays);
    // The highlight is looked up by the row's own id, the one registered above, and not by the
    // "-row" id of the frame.
    const bool lit = live && cg::is_menu_nav_highlighted(row.id);
    auto entry = menu_entry(row.id);
    auto r = menu_item_frame(row.id + "-row", live, lit, c).child(menu_item_inner(row, live, c));
    // Each element of key_hints is one keystroke, so {"ctrl-g", "up"} is drawn as two labels with
    // a gap between them.
    if (!row.key_hints.empty()) {
      auto keys = gui::div()
                      .flex_none()
                      .flex_row()
                      .items_center()
                      .ml(16)
                      .gap(4)
                      .whitespace_nowrap()
                      .text_color(live ? c.text_muted : c.text_placeholder);
      for (const auto &k : row.key_hints)
        keys.child(gui::div().child(gui::text(key_hint_text(k))));
      r.child(std::move(keys));
    }
    // A completed click: a press dragged off the row and released elsewhere chooses nothing.
    if (live)
      r.on_click([update, stays, handler = row.handler](const gui::MouseUpEvent &, gui::Window &w) {
        w.stop_propagation();
        // The menus close before the handler runs, so a handler that opens something new is not
        // followed by that close. The lambda captures by reference, so update has to run it before
        // returning.
        update([&](SelvorApp &a) {
          if (!stays)
            cg::close_menus_for_choice(a);
          handler(a);
        });
      });
    // This does not depend on the row being live: resting the pointer on a disabled row closes an
    // open submenu too.
    if (close_submenus)
      r.on_hover([update, close_submenus](bool hovered, gui::Window &) {
        if (hovered)
          update(close_submenus);
      });
    entry.child(std::move(r));
    if (row.description) {
      // The group ties the detail to its whole entry, so hovering the entry reveals it. The name
      // comes from the row id, so rows with different ids do not reveal each other's details.
      const std::string group = row.id + "-group";
      auto detail = gui::div().id(row.id + "-detail").absolute().top(0);
      // Beside the entry on its left, or on its right where the window ends at the menu's left.
      if (details_right)
        detail.left(gui::layout::Length::percent(100)).pl(3);
      else
        detail.right(gui::layout::Length::percent(100)).pr(3);
      detail.child(git_menu_card_look(row.id + "-detail-card", c)
                       .p(8)
                       .max_w(384)
                       .whitespace_nowrap()
                       .overflow_hidden()
                       .text_size(14)
                       .text_color(c.text)
                       .child(gui::text(*row.description)));
      // A row highlighted from the keyboard shows its detail at once, since no pointer is there to
      // hover it. Otherwise the detail is laid out but hidden until the group is hovered.
      if (!lit)
        detail.invisible().group_hover(group, [](gui::Style &s) { s.visible = true; });
      entry.group(group).child(std::move(detail));
    }
    list.child(std::move(entry));
  }
}

} // namespace

// Joins the three parts: the rows decide whether the menu scrolls, add_rows fills the list, and
// the card wraps it. keep_open applies to all rows of this menu, though not to those of its
// submenus.
gui::Div option_menu(const std::vector<OptionRow> &rows, bool keep_open, std::string menu_id,
                     const GitColors &c, const GitUpdate &update, bool details_right) {
  const bool scrolls = !rows_draw_beside(rows);
  // The list's id is derived from menu_id here, before the card takes the string by move.
  auto list = menu_list(menu_id + "-list", scrolls).min_w(200).grow();
  add_rows(list, rows, keep_open, c, update, details_right);
  auto card = git_menu_card(std::move(menu_id), c).min_w(200);
  // The height limit and the clipping go together with scrolling. A card with details or a submenu
  // must not clip, or what hangs beside it would be cut off.
  if (scrolls)
    card.max_h(gui::layout::Length::percent(75)).overflow_hidden();
  return card.child(std::move(list));
}

std::vector<OptionRow> commit_menu_rows(const cg::GitPanelState &git) {
  std::vector<OptionRow> rows;
  // Without a last commit there is nothing to amend, so the row is left out and not merely
  // disabled.
  if (git.last_commit) {
    OptionRow amend;
    amend.id = "git-commit-amend";
    amend.label = "Amend";
    amend.key_hints = {"ctrl-shift-enter"};
    amend.kind = OptionRow::Kind::check;
    amend.checked = git.commit_amend;
    // The new value is fixed when the rows are built, as the opposite of the state shown. The two
    // rows below instead flip whatever the state is at the time of the choice.
    amend.handler = [on = !git.commit_amend](SelvorApp &a) { cg::set_commit_amend(a, on); };
    rows.push_back(std::move(amend));
  }
  OptionRow signoff;
  signoff.id = "git-commit-signoff";
  signoff.label = "Signoff";
  signoff.kind = OptionRow::Kind::check;
  signoff.checked = git.commit_signoff;
  signoff.handler = [](SelvorApp &a) {
    cg::panel(a).commit_signoff = !cg::panel(a).commit_signoff;
  };
  rows.push_back(std::move(signoff));
  OptionRow hooks;
  hooks.id = "git-commit-no-verify";
  hooks.label = "Skip Hooks";
  // Having a description makes the renderer draw a detail card beside this row, and so also makes
  // the whole commit menu one that does not scroll.
  hooks.description = "git commit --no-verify";
  hooks.kind = OptionRow::Kind::check;
  hooks.checked = git.commit_no_verify;
  hooks.handler = [](SelvorApp &a) {
    cg::panel(a).commit_no_verify = !cg::panel(a).commit_no_verify;
  };
  rows.push_back(std::move(hooks));
  return rows;
}

// "-card": the split button's chevron already has "git-commit-menu", and ids must not clash.
gui::Div commit_menu(const cg::GitPanelState &git, const GitColors &c, const GitUpdate &update) {
  // With the panel docked left, details open to the right of the menu; otherwise they open to its
  // left.
  return option_menu(commit_menu_rows(git), false, "git-commit-menu-card", c, update,
                     git.prefs.dock == GitPanelDock::left);
}

namespace {

// The first `n` characters of UTF-8 text.
std::string_view utf8_prefix(std::string_view text, std::size_t n) {
  // Stops at the first byte of character n + 1. For "aéb" and n = 2, "a" and the lead byte of "é"
  // raise seen to 2, its second byte is skipped by the mask, and "b" breaks the loop at i = 3,
  // giving the three bytes of "aé". Testing the mask first keeps continuation bytes out of the
  // count. Text with n characters or fewer comes back whole, as a view into the caller's string.
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U && seen++ == n)
      break;
  return text.substr(0, i);
}

// The handler is stored even when the row is disabled, because add_rows checks the state before
// using it. Callers can therefore pass both without a condition of their own.
OptionRow action_row(std::string id, std::string label, std::vector<std::string> hints,
                     bool enabled, std::function<void(SelvorApp &)> handler) {
  OptionRow r;
  r.id = std::move(id);
  r.label = std::move(label);
  r.key_hints = std::move(hints);
  r.state = enabled ? OptionRow::State::enabled : OptionRow::State::disabled;
  r.handler = std::move(handler);
  return r;
}

// Needs no id, because add_rows draws the line and moves on before anything reads one.
OptionRow separator_row() {
  OptionRow r;
  r.state = OptionRow::State::separator;
  return r;
}

OptionRow section_row(std::string label) {
  OptionRow r;
  r.label = std::move(label);
  r.state = OptionRow::State::section;
  return r;
}

// The mark shows the state given by the caller, and choosing the row sends the option itself.
// Choosing a marked row therefore sends the same option again instead of clearing it.
OptionRow check_row(std::string id, std::string label, bool checked, cg::ViewOption option) {
  OptionRow r;
  r.id = std::move(id);
  r.label = std::move(label);
  r.kind = OptionRow::Kind::check;
  r.checked = checked;
  r.handler = [option](SelvorApp &a) { cg::choose_view_option(a, option); };
  return r;
}

// The closure owns its text, since the menu can outlive the string it was built from.
std::function<void(SelvorApp &)> copy(std::string text) {
  return [text = std::move(text)](SelvorApp &a) { cg::copy_text_to_clipboard(a, text); };
}

// The paths are those known when the menu was built. The handler passes them to ask_discard and
// does not touch a file itself.
std::function<void(SelvorApp &)> discard(std::vector<std::string> paths) {
  return [paths = std::move(paths)](SelvorApp &a) { cg::ask_discard(a, paths); };
}

// The limit becomes the target's path, while the focus only names the file to go to. "Open Diff"
// passes no limit and a focus, "Open File Diff" passes the same path as both.
std::function<void(SelvorApp &)> diff_of(::selvor::git::DiffScope scope,
                                         std::optional<std::string> limit, std::string focus) {
  return [scope, limit = std::move(limit), focus = std::move(focus)](SelvorApp &a) {
    cg::DiffTarget t;
    t.scope = scope;
    t.path = limit;
    cg::open_diff_target(a, t, focus);
  };
}

} // namespace

std::vector<OptionRow> changes_menu_entries(const cg::ChangesMenuState &s) {
  // Actions that do not apply at the moment are disabled but keep their place, so the menu's order
  // stays familiar. Restore All Changes and Discard Tracked Changes share their condition and
  // paths, so a change to one needs the same change in the other.
  std::vector<OptionRow> rows = {
      action_row("git-menu-stage-all", "Stage All", {"ctrl-space"}, s.has_unstaged,
                 [](SelvorApp &a) { cg::stage_all_entries(a, true); }),
      action_row("git-menu-unstage-all", "Unstage All", {"ctrl-shift-space"}, s.has_staged,
                 [](SelvorApp &a) { cg::stage_all_entries(a, false); }),
      action_row("git-menu-restore-all", "Restore All Changes", {"ctrl-g", "backspace"},
                 s.has_tracked_in_scope, discard(s.tracked_paths)),
      separator_row(),
      action_row("git-menu-stash", "Stash All", {}, s.has_new || s.has_tracked_changes,
                 [](SelvorApp &a) { cg::open_stash_dialog(a, 0); }),
  };
  // The second stash row follows the grouping: by staging it stashes the staged changes, by status
  // the tracked ones. With any other grouping there is no such row.
  if (s.group_by == GitGroupBy::staging)
    rows.push_back(action_row("git-menu-stash-staged", "Stash Staged", {}, s.has_staged,
                              [](SelvorApp &a) { cg::open_stash_dialog(a, 2); }));
  else if (s.group_by == GitGroupBy::status)
    rows.push_back(action_row("git-menu-stash-tracked", "Stash Tracked", {}, s.has_tracked_changes,
                              [](SelvorApp &a) { cg::open_stash_dialog(a, 1); }));
  rows.push_back(action_row("git-menu-stash-pop", "Stash Pop", {}, s.has_stashes,
                            [](SelvorApp &a) { cg::restore_latest_stash(a); }));
  rows.push_back(action_row("git-menu-stashes", "View Stash", {}, true,
                            [](SelvorApp &a) { cg::open_git_picker(a, 1, true); }));
  // The path rows need a folder. Testing it first is also what allows the dereference below.
  if (s.folder_absolute_path) {
    rows.push_back(separator_row());
    rows.push_back(action_row("git-menu-copy-path", "Copy Path", {"ctrl-alt-c"}, true,
                              copy(*s.folder_absolute_path)));
    rows.push_back(action_row("git-menu-copy-relative-path", "Copy Relative Path",
                              {"ctrl-alt-shift-c"}, true, copy(s.folder_relative_path)));
  }
  rows.push_back(separator_row());
  rows.push_back(action_row("git-menu-discard-tracked", "Discard Tracked Changes",
                            {"ctrl-g", "backspace"}, s.has_tracked_in_scope,
                            discard(s.tracked_paths)));
  rows.push_back(action_row("git-menu-trash-untracked", "Trash Untracked Files",
                            {"ctrl-g", "shift-backspace"}, s.has_new, discard(s.new_paths)));
  return rows;
}

gui::Div stage_menu(const cg::ChangesMenuState &state, const GitColors &c,
                    const GitUpdate &update) {
  // Uses the same rows as the panel's context menu in changes_context_menu, under a card id of its
  // own, so an edit to the entries shows in both.
  return option_menu(changes_menu_entries(state), false, "git-stage-menu", c, update);
}

std::optional<std::vector<OptionRow>> entry_menu_rows(const cg::GitPanelState &git,
                                                      const std::string &path) {
  // There is no menu without a status, nor for a path that has left it, which can happen when the
  // status is refreshed while the menu is open.
  if (!git.status)
    return std::nullopt;
  const auto &entries = git.status->entries;
  const auto it = std::ranges::find(entries, path, &::selvor::git::StatusEntry::path);
  if (it == entries.end())
    return std::nullopt;
  // The labels and conditions below come from the entry's two status characters, so the menu
  // follows the file's current state each time it is built.
  const auto facts = cg::entry_menu_facts(it->x, it->y);
  const std::string absolute = cg::absolute_repo_path(git.status->root, path);
  using DiffScope = ::selvor::git::DiffScope;
  // The handlers hold the path and not the entry, because the entries belong to the status and may
  // be replaced before a row is chosen. Both ignore rows are enabled for new files only.
  std::vector<OptionRow> rows = {
      action_row("git-entry-menu-stage", facts.staged ? "Unstage File" : "Stage File", {"space"},
                 true, [path](SelvorApp &a) { cg::toggle_entry_staging(a, path); }),
      action_row("git-entry-menu-revert", facts.discard_label, {"ctrl-delete"}, true,
                 discard({path})),
      separator_row(),
      action_row("git-entry-menu-unstaged", "Unstaged Changes", {}, true,
                 diff_of(DiffScope::unstaged, std::nullopt, path)),
      action_row("git-entry-menu-staged", "Staged Changes", {}, true,
                 diff_of(DiffScope::staged, std::nullopt, path)),
      separator_row(),
      action_row("git-entry-menu-copy-path", "Copy Path", {"ctrl-alt-c"}, true, copy(absolute)),
      action_row("git-entry-menu-copy-relative", "Copy Relative Path", {"ctrl-alt-shift-c"}, true,
                 copy(path)),
      separator_row(),
      action_row("git-entry-menu-gitignore", "Add to .gitignore", {}, facts.new_file,
                 [path](SelvorApp &a) { cg::start_ignore(a, path, false); }),
      action_row("git-entry-menu-exclude", "Add to .git/info/exclude", {}, facts.new_file,
                 [path](SelvorApp &a) { cg::start_ignore(a, path, true); }),
      separator_row(),
      action_row("git-entry-menu-diff", "Open Diff", {"enter"}, true,
                 diff_of(DiffScope::head, std::nullopt, path)),
      action_row("git-entry-menu-file-diff", "Open File Diff", {"alt-enter"}, true,
                 diff_of(DiffScope::head, path, path)),
      action_row("git-entry-menu-view-file", "View File", {}, true,
                 [path, file_diff = diff_of(DiffScope::head, path, path)](SelvorApp &a) {
                   // The check is made when the row is chosen, not when the menu is built. A path
                   // with no matching request opens its file diff instead.
                   if (cg::find_request_for_path(a, path))
                     cg::open_entry_request(a, path);
                   else
                     file_diff(a);
                 }),
  };
  // A new file has no history to show, so the separator is dropped together with the row.
  if (!facts.new_file) {
    rows.push_back(separator_row());
    rows.push_back(action_row("git-entry-menu-history", "View File History", {}, true,
                              [path](SelvorApp &a) { cg::open_path_history(a, path); }));
  }
  return rows;
}

std::optional<gui::AnyElement>
changes_context_menu(const cg::GitPanelState &git,
                     const std::optional<cg::ChangesMenuState> &panel_menu, const GitColors &c,
                     const GitUpdate &update) {
  const auto &view = git.view;
  // The entry menu takes precedence. If its entry is gone, nothing is drawn, even when the panel
  // menu is marked open.
  if (view.entry_menu_path) {
    auto rows = entry_menu_rows(git, *view.entry_menu_path);
    if (!rows)
      return std::nullopt;
    return gui::anchored(view.menu_position,
                         option_menu(*rows, false, "git-entry-menu", c, update));
  }
  // The open flag alone is not enough, because the rows are built from the state that the caller
  // may have left out.
  if (!view.panel_menu_open || !panel_menu)
    return std::nullopt;
  return gui::anchored(view.menu_position, option_menu(changes_menu_entries(*panel_menu), false,
                                                       "git-panel-menu", c, update));
}

std::vector<OptionRow> history_menu_rows(const cg::CommitMenu &t) {
  std::vector<OptionRow> rows;
  // The heading names the ref if there is one, else the first seven characters of the hash. The
  // copy and diff actions still use the full hash.
  rows.push_back(section_row(t.ref_name ? "Ref " + *t.ref_name
                                        : "Commit " + std::string(utf8_prefix(t.sha, 7))));
  rows.push_back(action_row("git-history-menu-view", "View Diff", {}, true,
                            [sha = t.sha, subject = t.subject](SelvorApp &a) {
                              cg::open_project_diff(a, sha, subject);
                            }));
  rows.push_back(action_row("git-history-menu-copy", "Copy SHA", {}, true, copy(t.sha)));
  // A ref gets a row to copy its name, and its tags are not offered. Otherwise the number of tags
  // decides: none gives a disabled row, one is copied directly and named in the label, and two or
  // more open a submenu with ids ending in -0, -1 and so on.
  if (t.ref_name) {
    rows.push_back(
        action_row("git-history-menu-copy-ref", "Copy Ref Name", {}, true, copy(*t.ref_name)));
  } else if (t.tags.empty()) {
    rows.push_back(action_row("git-history-menu-copy-tag", "Copy Tag", {}, false, {}));
  } else if (t.tags.size() == 1) {
    rows.push_back(action_row("git-history-menu-copy-tag", "Copy Tag: " + t.tags.front(), {}, true,
                              copy(t.tags.front())));
  } else {
    OptionRow sub;
    sub.id = "git-history-menu-copy-tag";
    sub.label = "Copy Tag";
    sub.state = OptionRow::State::submenu;
    sub.submenu_open = t.copy_tag_open;
    for (std::size_t i = 0; i < t.tags.size(); ++i)
      sub.submenu.push_back(action_row("git-history-menu-copy-tag-" + std::to_string(i), t.tags[i],
                                       {}, true, copy(t.tags[i])));
    // The commit menu is looked up again when this runs, since it may have closed in the meantime;
    // then nothing is written. The flag set here comes back as submenu_open when the rows are next
    // built.
    sub.on_submenu = [](SelvorApp &a, bool open) {
      if (auto &menu = cg::panel(a).commit_menu)
        menu->copy_tag_open = open;
    };
    rows.push_back(std::move(sub));
  }
  // Left out on the graph page, where the commit is already being shown in the graph.
  if (!t.on_graph_page)
    rows.push_back(action_row("git-history-menu-graph", "Show in Git Graph", {}, true,
                              [sha = t.sha](SelvorApp &a) { cg::reveal_commit_in_graph(a, sha); }));
  // The whole section, separator and heading included, depends on there being a page to open.
  if (const auto page = git_custom_commands_page(); !page.empty()) {
    rows.push_back(separator_row());
    rows.push_back(section_row("Custom Commands"));
    auto learn = action_row("git-history-menu-custom-commands", "Learn More", {}, true,
                            [page](SelvorApp &a) {
                              // Without the application object there is no platform to open the
                              // page with, and the choice does nothing.
                              if (auto *g = cg::panel(a).gui_app)
                                g->platform().open_url(std::string(page));
                            });
    learn.icon = "arrow_up_right.svg";
    rows.push_back(std::move(learn));
  }
  return rows;
}

std::optional<gui::AnyElement> history_menu(const cg::GitPanelState &git, const GitColors &c,
                                            const GitUpdate &update, float window_height) {
  const auto &target = git.commit_menu;
  if (!target)
    return std::nullopt;
  // The rows are a local copy, so the height limit can be added here without history_menu_rows
  // having to know the window. At a height of 800 the submenu gets at most 600; a height of zero
  // or less leaves it unlimited.
  auto rows = history_menu_rows(*target);
  // The submenu hangs beside its row, outside the card that limits the menu's own list.
  if (window_height > 0)
    for (auto &r : rows)
      if (r.state == OptionRow::State::submenu)
        r.submenu_max_height = 0.75f * window_height;
  return gui::anchored(gui::Point{target->x, target->y},
                       option_menu(rows, false, "git-history-menu", c, update));
}

std::vector<OptionRow> remote_menu_rows(bool has_remotes) {
  // Each handler keeps only the pointer to the verb, which is fine for string literals because
  // they live as long as the program. A verb built at run time would need a string.
  auto pick = [](const char *verb) {
    return [verb](SelvorApp &a) { cg::set_remote_pick_verb(a, verb); };
  };
  // Both ask for the remote in the same menu.
  auto fetch_from = action_row("git-menu-fetch-from", "Fetch From", {}, has_remotes, pick("fetch"));
  auto push_to = action_row("git-menu-push-to", "Push To", {}, has_remotes, pick("push"));
  // Choosing one of these stores the verb and leaves the menu open. The next call of
  // render_remote_menu finds the verb and draws the list of remotes in the same card, which
  // closing the menu would prevent.
  fetch_from.keep_open = push_to.keep_open = true;
  return {
      action_row("git-menu-fetch", "Fetch", {"ctrl-g", "ctrl-g"}, true,
                 [](SelvorApp &a) { cg::start_fetch(a, false); }),
      std::move(fetch_from),
      action_row("git-menu-pull", "Pull", {"ctrl-g", "down"}, true,
                 [](SelvorApp &a) { cg::start_pull(a, false); }),
      action_row("git-menu-pull-rebase", "Pull (Rebase)", {"ctrl-g", "shift-down"}, true,
                 [](SelvorApp &a) { cg::start_pull(a, true); }),
      separator_row(),
      action_row("git-menu-push", "Push", {"ctrl-g", "up"}, true,
                 [](SelvorApp &a) { cg::start_push(a, std::nullopt); }),
      std::move(push_to),
      action_row("git-menu-force-push", "Force Push", {"ctrl-g", "shift-up"}, true,
                 [](SelvorApp &a) { cg::ask_force_push(a); }),
  };
}

std::vector<OptionRow> remote_pick_rows(std::string_view verb,
                                        const std::vector<std::string> &remotes) {
  // Any verb other than "fetch" is treated as a push, so a third verb needs its own branch here.
  const bool fetch = verb == "fetch";
  std::vector<OptionRow> rows = {
      section_row(fetch ? "Pick which remote to fetch" : "Pick which remote to push to")};
  // The ids use the position and not the name, while the handler holds a copy of the name, so it
  // does not depend on the list staying as it was.
  for (std::size_t i = 0; i < remotes.size(); ++i)
    rows.push_back(action_row("git-remote-pick-" + std::to_string(i), remotes[i], {}, true,
                              [fetch, name = remotes[i]](SelvorApp &a) {
                                if (fetch)
                                  cg::start_fetch_remote(a, name);
                                else
                                  cg::start_push(a, name);
                              }));
  // "All" exists for fetching only, and with a single remote it would merely repeat the row above
  // it.
  if (fetch && remotes.size() > 1)
    rows.push_back(action_row("git-remote-pick-all", "All", {}, true,
                              [](SelvorApp &a) { cg::start_fetch(a, true); }));
  return rows;
}

// "-card", as the commit menu's: the remote status button's chevron is "git-remote-menu".
gui::Div render_remote_menu(const cg::GitPanelState &git, const GitColors &c,
                            const GitUpdate &update) {
  // Both views share one card id, so picking a verb changes the content of the same menu.
  if (git.view.remote_pick_verb)
    return option_menu(remote_pick_rows(*git.view.remote_pick_verb, git.remotes), false,
                       "git-remote-menu-card", c, update);
  return option_menu(remote_menu_rows(!git.remotes.empty()), false, "git-remote-menu-card", c,
                     update);
}

std::vector<OptionRow> view_options_rows(bool tree_view, bool sort_by_name, GitGroupBy group_by) {
  using V = cg::ViewOption;
  // One flag sets both marks of a pair, so exactly one of List and Tree is checked, and likewise
  // one of Path and Name.
  std::vector<OptionRow> rows = {
      section_row("View"),
      check_row("git-view-list", "List", !tree_view, V::list),
      check_row("git-view-tree", "Tree", tree_view, V::tree),
  };
  // Sorting is offered for the flat list only. The tree view hides the choice, and nothing here
  // changes the stored order.
  if (!tree_view) {
    rows.push_back(separator_row());
    rows.push_back(section_row("Sort By"));
    rows.push_back(check_row("git-sort-path", "Path", !sort_by_name, V::sort_path));
    rows.push_back(check_row("git-sort-name", "Name", sort_by_name, V::sort_name));
  }
  rows.push_back(separator_row());
  rows.push_back(section_row("Group By"));
  rows.push_back(check_row("git-group-none", "None", group_by == GitGroupBy::none, V::group_none));
  rows.push_back(check_row("git-group-status", "Tracked & Untracked",
                           group_by == GitGroupBy::status, V::group_status));
  rows.push_back(check_row("git-group-staging", "Staged & Unstaged",
                           group_by == GitGroupBy::staging, V::group_staging));
  return rows;
}

gui::Div render_view_options_menu(const GitPanelPrefs &prefs, const GitColors &c,
                                  const GitUpdate &update) {
  return option_menu(
      view_options_rows(prefs.tree_view, prefs.sort_by == GitSortBy::name, prefs.group_by), false,
      "git-view-options-menu", c, update);
}

gui::Div co_author_picker(const cg::GitPanelState &git, const std::string &message,
                          const GitColors &c, const GitUpdate &update) {
  auto card = menu_card("git-coauthor-picker", c)
                  .w(co_author_picker_width)
                  .child(gui::div()
                             .px(6)
                             .py(2)
                             .text_size(10.5f)
                             .text_color(c.text_muted)
                             .child(gui::text("Co-authored-by")));
  // No value and an empty list are different cases: without a value the card shows only its
  // heading, while an empty list gets a line saying that there is no one to add.
  if (!git.co_author_candidates)
    return card;
  if (git.co_author_candidates->empty())
    return card.child(gui::div()
                          .px(6)
                          .py(2)
                          .text_size(11.5f)
                          .text_color(c.text_muted)
                          .child(gui::text("No one else has committed here")));
  for (std::size_t i = 0; i < git.co_author_candidates->size(); ++i) {
    const auto &person = (*git.co_author_candidates)[i];
    const std::string id = "git-coauthor-" + std::to_string(i);
    // The whole line is compared, name and address together, so someone listed under another
    // address is not marked.
    const bool in_message = ::selvor::git::message_has_line(
        message, "Co-authored-by: " + person.name + " <" + person.email + ">");
    auto choose = [person](SelvorApp &a) { cg::choose_co_author(a, person); };
    // The keyboard and the mouse share this one function, and it holds a copy of the person
    // because the candidate list may change before the choice is made.
    cg::register_menu_nav_entry(id, choose, false);
    const bool lit = cg::is_menu_nav_highlighted(id);
    auto row =
        gui::div()
            .id(id)
            .flex_row()
            .items_center()
            .h(24)
            .px(6)
            .gap(6)
            .rounded(4)
            .cursor(gui::CursorStyle::pointing_hand)
            .child(gui::div().size(11).flex_none().child(
                in_message
                    ? gui::AnyElement(gui::svg("icons/stock/check.svg").size(11).color(c.text))
                    : gui::AnyElement(gui::div())))
            .child(gui::div()
                       .grow()
                       .min_w(0)
                       .whitespace_nowrap()
                       .text_ellipsis()
                       .overflow_hidden()
                       .text_size(11.5f)
                       .text_color(c.text)
                       .child(gui::text(person.name + " <" + person.email + ">")));
    components::on_left_click(row, [update, choose](gui::Window &) { update(choose); });
    // Only one background applies: the keyboard highlight comes before the mark of being in the
    // message, and the hover colour is set only on rows that have neither.
    if (lit)
      row.bg(c.element_hover);
    else if (in_message)
      row.bg(c.element_selected);
    else
      row.hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); });
    card.child(std::move(row));
  }
  return card;
}

gui::Div split_button(gui::Div main, gui::Div chevron, const GitColors &c,
                      std::optional<gui::AnyElement> menu_above) {
  // The frame draws the shared border and the two halves sit inside it. It is positioned relative
  // so that the menu's anchor, a box of zero size 4 px above the top right corner, is placed
  // against it and takes no room in the row. The shadow uses half the theme's alpha, so 0.4
  // becomes 0.2.
  auto split = gui::div()
                   .relative()
                   .flex_row()
                   .items_center()
                   .border(1)
                   .border_color(c.border_variant)
                   .rounded(4)
                   .bg(c.element_background)
                   .shadow({{0, 1}, 2, 0, c.shadow.with_alpha(c.shadow.a * 0.5f)})
                   .child(std::move(main))
                   .child(std::move(chevron));
  // The card opens upward from the button's right end and stays inside the window.
  if (menu_above)
    split.child(gui::div().absolute().top(-4).right(0).size(0).child(
        gui::anchored_here({0, 0}, gui::AnchorCorner::bottom_right, 8, std::move(*menu_above))));
  return split;
}

gui::Div split_main(gui::Div main, gui::Hsla text_color, std::string tooltip, bool live,
                    const GitColors &c) {
  // Only the left corners are rounded, to meet the chevron's square left side. The 4 matches the
  // frame's own radius in split_button, so the three should change together.
  main.flex_row()
      .items_center()
      .h(18)
      .px(4)
      .gap(4)
      .rounded(gui::Corners<float>{4, 0, 0, 4})
      .text_size(12)
      .text_color(text_color)
      .tooltip(text_tooltip(c, std::move(tooltip)));
  // This changes the look only. A button that is not live still keeps any handler the caller
  // attached, so the caller has to leave it off.
  if (live)
    main.cursor(gui::CursorStyle::pointing_hand)
        .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
        .active([a = c.element_active](gui::Style &s) { s.background = gui::Fill::solid(a); });
  else
    main.cursor(gui::CursorStyle::not_allowed);
  return main;
}

gui::Div split_chevron(std::string id, std::string name, bool open, const GitColors &c,
                       std::function<void(gui::Window &)> on_press, components::Acts acts) {
  // The right end of a split button: square on the side it shares with the main button. It
  // draws only an arrow: a reader hears its name and whether its menu is open.
  auto d =
      components::icon_button(std::move(id),
                              open ? "icons/stock/chevron_up.svg" : "icons/stock/chevron_down.svg",
                              c.text_muted, c.element_hover, components::bar_icon_button)
          .accessible(
              {.role = gui::AccessRole::push_button, .name = std::move(name), .expanded = open})
          .rounded(gui::Corners<float>{0, 4, 4, 0});
  // One mode acts as soon as the button goes down and stops the press there; the other waits for a
  // left click through the shared helper. The callback is moved in one branch or the other, never
  // in both.
  if (acts == components::Acts::on_press)
    d.on_mouse_down(gui::MouseButton::left,
                    [on_press = std::move(on_press)](const gui::MouseDownEvent &, gui::Window &w) {
                      w.stop_propagation();
                      on_press(w);
                    });
  else
    components::on_left_click(d, std::move(on_press));
  // The selected colour stays for as long as the menu is open, which ties the button to the card
  // above it.
  if (open)
    d.bg(c.element_selected);
  return d;
}

} // namespace selvor::ui::git
