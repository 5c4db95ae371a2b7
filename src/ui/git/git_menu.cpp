/*
 * Builds the git panel's menus as lists of OptionRow and draws them through option_menu. The row
 * builders read the panel state to decide which rows exist, which are checked and which are
 * disabled, and give each action a handler that receives the app. option_menu uses that one
 * handler both for a mouse press and for menu navigation, so a new action needs only a new row.
 * split_chevron draws an arrow button whose look follows an open flag kept by its caller.
 */
#include "ui/git/git_menu.h"

#include "app/collection_git/git_operations.h"
#include "app/collection_git/git_panel_state.h"
#include "app/collection_git/menu_nav.h"
#include "app/selvor_app.h"
#include "app/shell/focus.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <utility>

namespace selvor::ui::git {

namespace cg = collection_git;

gui::Div option_menu(const std::vector<OptionRow> &rows, bool keep_open, std::string menu_id,
                     const GitColors &c, const GitUpdate &update) {
  // The card stops left presses itself, so one that lands on its padding, a heading or a disabled
  // row does not travel on to the elements around it.
  auto card =
      gui::div()
          .id(std::move(menu_id))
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
  for (const auto &row : rows) {
    // Separators and headings are finished before the code for actions, so they are not registered
    // for navigation and take no press handler.
    if (row.state == OptionRow::State::separator) {
      card.child(gui::div().h(1).w_full().mt(2).mb(2).bg(c.border_variant));
      continue;
    }
    if (row.state == OptionRow::State::section) {
      card.child(gui::div()
                     .px(6)
                     .py(2)
                     .text_size(10.5f)
                     .text_color(c.text_muted)
                     .child(gui::text(row.label)));
      continue;
    }
    // A row needs both the enabled state and a handler to be live. An enabled row with an empty
    // handler is drawn in the disabled colour and ignores presses.
    const bool live = row.state == OptionRow::State::enabled && row.handler;
    // Registration happens while the menu is being built, in the order the rows are drawn, and
    // leaves disabled rows out.
    if (live)
      cg::register_menu_nav_entry(row.id, row.handler, keep_open);
    const bool lit = live && cg::is_menu_nav_highlighted(row.id);
    auto r = gui::div()
                 .id(row.id)
                 .flex_row()
                 .items_center()
                 .gap(6)
                 .min_h(26)
                 .py(2)
                 .px(6)
                 .rounded(4)
                 .text_size(13)
                 .text_color(live ? c.text : c.text_disabled);
    // An unchecked row still gets an empty box of the same size, so its label lines up with the
    // checked ones. A check row does not show its icon even if it has one.
    if (row.kind == OptionRow::Kind::check)
      r.child(gui::div().size(14).flex_none().child(
          row.checked ? gui::AnyElement(gui::svg("icons/stock/check.svg").size(14).color(c.text))
                      : gui::AnyElement(gui::div())));
    else if (row.icon)
      r.child(gui::svg("icons/stock/" + *row.icon).size(14).flex_none().color(c.text_muted));
    auto label = gui::div().flex_col().grow().min_w(0).child(
        gui::div().whitespace_nowrap().child(gui::text(row.label)));
    if (row.description)
      label.child(gui::div()
                      .text_size(11)
                      .text_color(c.text_muted)
                      .whitespace_nowrap()
                      .child(gui::text(*row.description)));
    r.child(std::move(label));
    for (const auto &k : row.key_hints)
      r.child(gui::div()
                  .flex_none()
                  .text_size(11)
                  .text_color(c.text_muted)
                  .child(gui::text(key_hint_text(k))));
    if (lit)
      r.bg(c.element_hover);
    // The handler is copied into the listener because rows belongs to the caller and can be a
    // temporary, as in commit_menu, that is gone before the press arrives.
    if (live)
      r.cursor(gui::CursorStyle::pointing_hand)
          .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
          .on_mouse_down(gui::MouseButton::left, [update, keep_open, handler = row.handler](
                                                     const gui::MouseDownEvent &, gui::Window &w) {
            w.stop_propagation();
            update([&](SelvorApp &a) {
              // The menus are closed before the handler runs; in the other order, an overlay
              // opened by the handler would be dismissed at once.
              if (!keep_open) {
                shell::dismiss_overlays(a.shell);
                cg::close_git_menus(cg::panel(a).view);
              }
              handler(a);
            });
          });
    card.child(std::move(r));
  }
  return card;
}

std::vector<OptionRow> commit_menu_rows(const SelvorApp &app) {
  const auto &git = cg::panel(app);
  std::vector<OptionRow> rows;
  // Without a last commit there is nothing to amend, so the row is left out instead of being
  // disabled.
  if (git.last_commit) {
    OptionRow amend;
    amend.id = "git-commit-amend";
    amend.label = "Amend";
    amend.key_hints = {"ctrl-shift-enter"};
    amend.kind = OptionRow::Kind::check;
    amend.checked = git.commit_amend;
    // The new value is fixed when the row is built: with commit_amend false the handler sets true,
    // and running that same handler twice still leaves it true. The two options below read their
    // flag at the time of the press and flip it.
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
  hooks.description = "git commit --no-verify";
  hooks.kind = OptionRow::Kind::check;
  // The flag is a negative one: a checked row means git is run without its pre-commit and
  // commit-msg hooks.
  hooks.checked = git.commit_no_verify;
  hooks.handler = [](SelvorApp &a) {
    cg::panel(a).commit_no_verify = !cg::panel(a).commit_no_verify;
  };
  rows.push_back(std::move(hooks));
  return rows;
}

gui::Div commit_menu(const SelvorApp &app, const GitColors &c, const GitUpdate &update) {
  // keep_open is false, so a press flips one option and closes the menu; the new check mark shows
  // when the menu is built again.
  return option_menu(commit_menu_rows(app), false, "git-commit-menu-card", c, update);
}

// These rows serve both the stage menu and the context menu opened away from an entry, so a change
// here shows in both.
std::vector<OptionRow> stage_menu_rows(const SelvorApp &app) {
  const auto &git = cg::panel(app);
  const bool busy = git.operation.has_value();
  // False as well while no status has been read, which keeps the actions disabled until there is
  // something to act on.
  const bool any = git.status && !git.status->entries.empty();
  auto action = [&](std::string id, std::string label, std::function<void(SelvorApp &)> fn) {
    OptionRow r;
    r.id = std::move(id);
    r.label = std::move(label);
    // Three changed entries and no running operation enable the rows. The same entries during an
    // operation, or an empty status, disable all of them.
    r.state = busy || !any ? OptionRow::State::disabled : OptionRow::State::enabled;
    r.handler = std::move(fn);
    return r;
  };
  return {
      action("git-stage-menu-stage-all", "Stage All",
             [](SelvorApp &a) { cg::stage_all_entries(a, true); }),
      action("git-stage-menu-unstage-all", "Unstage All",
             [](SelvorApp &a) { cg::stage_all_entries(a, false); }),
      action("git-stage-menu-stash-all", "Stash All", [](SelvorApp &a) { cg::start_stash(a, 0); }),
  };
}

gui::Div stage_menu(const SelvorApp &app, const GitColors &c, const GitUpdate &update) {
  return option_menu(stage_menu_rows(app), false, "git-stage-menu", c, update);
}

gui::Div changes_context_menu(const SelvorApp &app, const GitColors &c, const GitUpdate &update) {
  const auto &git = cg::panel(app);
  std::vector<OptionRow> rows;
  if (git.view.entry_menu_path) {
    // Each handler carries its own copy of the path, because option_menu closes the git menus
    // before calling it and the handler should not depend on entry_menu_path still being set.
    const std::string path = *git.view.entry_menu_path;
    OptionRow stage;
    stage.id = "git-entry-menu-stage";
    stage.label = "Stage or Unstage";
    // Only a running operation disables the entry's rows; the status is not consulted as it is in
    // stage_menu_rows.
    stage.state = git.operation ? OptionRow::State::disabled : OptionRow::State::enabled;
    stage.handler = [path](SelvorApp &a) { cg::queue_staging(a, {path}, true); };
    rows.push_back(stage);
    OptionRow discard;
    discard.id = "git-entry-menu-discard";
    discard.label = "Discard Changes";
    discard.state = git.operation ? OptionRow::State::disabled : OptionRow::State::enabled;
    discard.handler = [path](SelvorApp &a) { cg::ask_discard(a, {path}); };
    rows.push_back(discard);
  } else {
    rows = stage_menu_rows(app);
  }
  // The two variants get different ids, so they count as separate elements.
  return option_menu(rows, false, git.view.entry_menu_path ? "git-entry-menu" : "git-panel-menu", c,
                     update);
}

// The button keeps no state: open only picks the arrow's direction and the background, and the
// caller has to change it in on_press.
gui::Div split_chevron(std::string id, bool open, const GitColors &c,
                       std::function<void(gui::Window &)> on_press) {
  auto d = gui::div()
               .id(std::move(id))
               .size(20)
               .flex_none()
               .flex_row()
               .items_center()
               .justify_center()
               .rounded(gui::Corners<float>{0, 4, 4, 0})
               .cursor(gui::CursorStyle::pointing_hand)
               .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
               .child(gui::svg(open ? "icons/stock/chevron_up.svg" : "icons/stock/chevron_down.svg")
                          .size(12)
                          .color(c.text_muted))
               .on_mouse_down(
                   gui::MouseButton::left,
                   [on_press = std::move(on_press)](const gui::MouseDownEvent &, gui::Window &w) {
                     // Stopped before on_press runs, so the press that works the menu does not
                     // also act on the elements around the button.
                     w.stop_propagation();
                     on_press(w);
                   });
  if (open)
    d.bg(c.element_selected);
  return d;
}

} // namespace selvor::ui::git
