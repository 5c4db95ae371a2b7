/*
 * Runs the picker that lists branches and stashes: it opens and closes it, filters the rows by the
 * typed query, keeps a selection and starts the git operation for the chosen row. Both tabs share
 * one query field and one selection; the hidden tab's query, index and row key wait in the
 * picker_other fields. Rows come from matched_branch_rows and matched_stashes, which cache them
 * under a hash of their inputs, so code that changes the lists must also raise the generation
 * count. update_picker_query brings the selection back in line after the text or the rows change.
 * Git work goes through queued operations whose callbacks update the lists.
 */
#include "features/git/picker/git_picker.h"

#include "app/selvor_app.h"
#include "domain/git/branch_rules.h"
#include "domain/git/default_branch.h"
#include "domain/git/git_commands.h"
#include "domain/response/stored_body.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/graph/git_graph.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "shell/focus.h"

#include <algorithm>

namespace selvor::collection_git {
namespace {

// Tab 0 holds the branches; the code treats any other number as the stashes tab.
constexpr std::size_t branches_tab = 0;

// The query is the input field's own text, so clearing or swapping it here also changes what the
// field holds.
std::string &query_text(SelvorApp &app) { return app.shell.field_texts[FieldKind::GitPickerQuery]; }

// Counts the rows left after filtering, not the branches or stashes of the repository.
std::size_t row_count(SelvorApp &app) {
  return panel(app).picker_tab == branches_tab ? matched_branch_rows(app)->size()
                                               : matched_stashes(app)->size();
}

// Keeps an index within the rows: 7 with 3 rows becomes 2. With no rows it gives 0, which is not a
// valid row, so callers still compare it with the count before using it.
std::size_t clamped(std::size_t index, std::size_t count) {
  return count == 0 ? 0 : std::min(index, count - 1);
}

void focus_query(SelvorApp &app) {
  shell::focus_field(app.shell, field(FieldKind::GitPickerQuery));
}

// The list line of a row: group headers take lines of their own in the Branches tab.
void scroll_to_row(SelvorApp &app, std::size_t row) {
  auto &git = panel(app);
  // Stashes have no headers, so row and line are the same number.
  if (git.picker_tab != branches_tab) {
    git.picker_scroll_to_line = row;
    return;
  }
  const auto items =
      git::picker_list_items(*matched_branch_rows(app), git.picker_branch_filter != 0);
  for (std::size_t line = 0; line < items.size(); ++line)
    if (items[line].kind == git::PickerListItem::Kind::row && items[line].row == row)
      git.picker_scroll_to_line = line;
}

// Index and key are set together: the index says where the selection is, the key which row it was,
// and update_picker_query uses the key to find the row again after the list changes.
void select_row(SelvorApp &app, std::size_t row) {
  auto &git = panel(app);
  git.picker_selected = row;
  git.picker_key = picker_row_key(app, row);
  scroll_to_row(app, row);
  notify_git_panel(app);
}

// Shows an error in the panel's notice, stamped with the executor's time, or with a default
// instant when there is no gui app.
void post_error(GitPanelState &git, std::string text) {
  git.notice = std::move(text);
  git.notice_is_error = true;
  git.notice_at = git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
}

} // namespace

void open_git_picker(SelvorApp &app, std::size_t tab, bool modal) {
  auto &git = panel(app);
  // Read before the overlays are dismissed and the query takes the focus; afterwards the field to
  // return to would be lost.
  const FieldId focused = app.shell.focus.focused_field;
  git.picker_saved_focus.reset();
  // The query field itself is not remembered, or reopening an open picker would later send the
  // focus back to a field that is no longer in use.
  if (!focused.is_none() && focused != field(FieldKind::GitPickerQuery))
    git.picker_saved_focus = focused;
  shell::dismiss_overlays(app.shell);
  // Menus are closed before the picker's own state is set below, so closing them cannot undo the
  // opening.
  close_git_menus(git);
  git.picker_open = true;
  git.picker_tab = tab;
  git.picker_modal = modal;
  git.picker_flag = false;
  // Both tabs start afresh: the query, its applied copy, the row keys and the indexes are reset
  // for the visible and the waiting tab. The branch filter is not touched, so it carries over from
  // the last time.
  query_text(app).clear();
  git.picker_applied_query.clear();
  git.picker_other_query.clear();
  git.picker_key.reset();
  git.picker_other_key.reset();
  git.picker_other_selected = 0;
  git.pending_remote_url.reset();
  git.picker_selected = 0;
  git.picker_popover_in_panel = false;
  git.picker_hovered_delete.reset();
  git.picker_scrollbar_drag.reset();
  // The branches and stashes are read only by a full refresh, at most every 5 s: one asked for
  // now lists a branch made in a terminal a moment ago.
  git.refresh_full_requested = true;
  focus_query(app);
}

// Only gives the focus back; the open flag and the query are cleared by dismiss_git_picker. It
// goes to the field that had it before opening, or to none.
void close_git_picker(SelvorApp &app) {
  auto &git = panel(app);
  // If the user has already moved to another field, the focus stays there.
  if (app.shell.focus.focused_field != field(FieldKind::GitPickerQuery))
    return;
  if (git.picker_saved_focus)
    shell::focus_field(app.shell, *git.picker_saved_focus);
  else
    shell::drop_focus(app.shell);
  git.picker_saved_focus.reset();
}

// Does nothing when the query already has the focus, so the field is not focused a second time.
void focus_picker_query(SelvorApp &app) {
  const FieldId query = field(FieldKind::GitPickerQuery);
  if (app.shell.focus.focused_field != query)
    shell::focus_field(app.shell, query);
}

void focus_picker_field(SelvorApp &app, FieldId field) { shell::focus_field(app.shell, field); }

void toggle_panel_branch_picker(SelvorApp &app) {
  if (panel(app).picker_open) {
    dismiss_git_picker(app);
    return;
  }
  open_git_picker(app, 0, false);
  // Must follow open_git_picker, which resets this flag.
  panel(app).picker_popover_in_panel = true;
}

// Ends the picker and any half-finished step in it, such as naming a remote. The focus is handed
// back last. Calling it on a closed picker just clears the same state again.
void dismiss_git_picker(SelvorApp &app) {
  auto &git = panel(app);
  git.picker_open = false;
  git.picker_flag = false;
  git.picker_modal = false;
  query_text(app).clear();
  git.picker_applied_query.clear();
  git.pending_remote_url.reset();
  git.picker_hovered_delete.reset();
  git.picker_scrollbar_drag.reset();
  close_git_picker(app);
}

// Brings the selection up to date with the query and the rows. A changed query and a changed list
// are treated differently: typing keeps the position, a refresh keeps the row.
void update_picker_query(SelvorApp &app, bool force_held) {
  auto &git = panel(app);
  git.picker_force_held = force_held;
  // A picker closed by other code may still hold the focus in its query, so it is given back here.
  if (!git.picker_open) {
    close_git_picker(app);
    return;
  }
  const std::size_t count = row_count(app);
  // After typing, the old key is dropped and the index is kept as far as it fits: row 7 becomes
  // row 2 when only 3 rows still match.
  if (query_text(app) != git.picker_applied_query) {
    git.picker_applied_query = query_text(app);
    // Typing during the naming step counts as an attempt at the remote's name.
    if (git.pending_remote_url)
      git.remote_name_tried = true;
    git.picker_key.reset();
  } else if (git.picker_key &&
             git.picker_key != picker_row_key(app, clamped(git.picker_selected, count))) {
    // The text is the same but another row is at the selected index, so the list changed. The old
    // row is searched by key: a branch added above selected row 2 moves the selection to 3. If the
    // row is gone, the index stays where it was.
    for (std::size_t i = 0; i < count; ++i)
      if (picker_row_key(app, i) == git.picker_key) {
        git.picker_selected = i;
        break;
      }
  }
  git.picker_selected = clamped(git.picker_selected, count);
  // Stores the key of the row now selected, or none for an empty list, for the next comparison.
  git.picker_key = picker_row_key(app, git.picker_selected);
}

void switch_picker_tab(SelvorApp &app, std::size_t tab) {
  auto &git = panel(app);
  if (tab != git.picker_tab) {
    // The visible and the waiting state trade places, so switching back restores the query and the
    // selection of the first tab.
    std::swap(query_text(app), git.picker_other_query);
    std::swap(git.picker_selected, git.picker_other_selected);
    std::swap(git.picker_key, git.picker_other_key);
    // Marks the swapped-in text as already applied. Otherwise update_picker_query would take it
    // for new typing and drop the restored row key.
    git.picker_applied_query = query_text(app);
    git.picker_tab = tab;
    git.pending_remote_url.reset();
  }
  // Done even when the tab stays the same, so choosing the current tab still closes the filter
  // menu and returns to the query.
  git.picker_flag = false;
  focus_query(app);
}

void move_picker_selection(SelvorApp &app, std::int64_t step) {
  const auto n = static_cast<std::int64_t>(row_count(app));
  // Also guards the remainder below against division by zero.
  if (n == 0)
    return;
  const auto at =
      static_cast<std::int64_t>(clamped(panel(app).picker_selected, static_cast<std::size_t>(n)));
  // Wraps at both ends. The remainder of a negative number is negative in C++, so the count is
  // added before the second one: with 5 rows, a step of -1 from row 0 gives -1, then 4.
  select_row(app, static_cast<std::size_t>(((at + step) % n + n) % n));
}

void select_picker_edge(SelvorApp &app, bool last) {
  const std::size_t n = row_count(app);
  if (n == 0)
    return;
  select_row(app, last ? n - 1 : 0);
}

// Prefers the full branch records. Until those are read it builds bare ones from the name list,
// with only the name and the current mark set, so the picker can already list something.
std::vector<git::BranchRef> picker_branch_source(const GitPanelState &git) {
  if (!git.branches.empty())
    return git.branches;
  std::vector<git::BranchRef> out;
  for (const auto &[name, current] : git.branch_names) {
    git::BranchRef b;
    b.name = name;
    b.is_current = current;
    out.push_back(std::move(b));
  }
  return out;
}

// Returns the rows for the Branches tab, rebuilt only when an input changes. The shared pointer
// lets a caller keep its rows even if a later call replaces the cache.
std::shared_ptr<const std::vector<git::PickerRow>> matched_branch_rows(SelvorApp &app) {
  auto &git = panel(app);
  const std::string &query = query_text(app);
  // Everything the rows depend on goes into the hashed text. The separator keeps neighbouring
  // numbers apart, so counts of 1 and 23 do not read like 12 and 3.
  std::string inputs = query + '\x1f' + std::to_string(git.branches_generation) + '\x1f' +
                       std::to_string(git.branches.size()) + '\x1f' +
                       std::to_string(git.branch_names.size()) + '\x1f' +
                       std::to_string(git.picker_branch_filter);
  // The waiting URL is part of the key because it switches the list to a different kind of row.
  if (git.pending_remote_url)
    inputs += '\x1f' + *git.pending_remote_url;
  const auto hash = siphash13(inputs);
  // The pointer is tested as well as the hash, since a cache that was never filled has no rows to
  // return.
  if (git.picker_branch_cache.second && git.picker_branch_cache.first == hash)
    return git.picker_branch_cache.second;
  // While a remote URL is waiting, the query is read as the new remote's name and the branches are
  // not listed.
  auto rows = git.pending_remote_url
                  ? git::add_remote_rows(*git.pending_remote_url, query)
                  : git::branch_rows(picker_branch_source(git), git.picker_branch_filter, query);
  git.picker_branch_cache = {hash,
                             std::make_shared<const std::vector<git::PickerRow>>(std::move(rows))};
  return git.picker_branch_cache.second;
}

// Works like the branch cache, with the stash count and generation as inputs. A change to the
// stashes that raises neither would leave the old rows on show.
std::shared_ptr<const std::vector<git::StashRow>> matched_stashes(SelvorApp &app) {
  auto &git = panel(app);
  const std::string &query = query_text(app);
  const auto hash = siphash13(query + '\x1f' + std::to_string(git.stashes_generation) + '\x1f' +
                              std::to_string(git.stashes.size()));
  if (git.picker_stash_cache.second && git.picker_stash_cache.first == hash)
    return git.picker_stash_cache.second;
  git.picker_stash_cache = {hash, std::make_shared<const std::vector<git::StashRow>>(
                                      git::stash_rows(git.stashes, query))};
  return git.picker_stash_cache.second;
}

std::size_t picker_selected_index(SelvorApp &app) {
  return clamped(panel(app).picker_selected, row_count(app));
}

// Gives none for an index past the end, so an empty list has no key.
std::optional<std::string> picker_row_key(SelvorApp &app, std::size_t index) {
  if (panel(app).picker_tab == branches_tab) {
    const auto rows = matched_branch_rows(app);
    return index < rows->size() ? std::optional(git::picker_row_key((*rows)[index])) : std::nullopt;
  }
  const auto rows = matched_stashes(app);
  return index < rows->size() ? std::optional(git::stash_row_key((*rows)[index].stash))
                              : std::nullopt;
}

// Acts on the selected row by its type. The secondary form, Ctrl+Enter, restores a stash as
// pop_picker_stash does instead of applying it, and creates a branch from the default branch.
void confirm_picker_selection(SelvorApp &app, bool secondary) {
  auto &git = panel(app);
  if (!git.picker_open)
    return;
  const std::size_t at = picker_selected_index(app);
  if (git.picker_tab != branches_tab) {
    const auto rows = matched_stashes(app);
    if (at >= rows->size())
      return;
    // This is the stash's own number, which differs from the row position once the query hides
    // some stashes.
    const std::size_t index = (*rows)[at].stash.index;
    dismiss_git_picker(app);
    start_stash_restore(app, secondary ? "Restoring stash" : "Applying stash", index, secondary);
    return;
  }
  const auto rows = matched_branch_rows(app);
  // No row to act on. In the naming step this still marks the name as tried.
  if (at >= rows->size()) {
    if (git.pending_remote_url)
      git.remote_name_tried = true;
    return;
  }
  const auto &row = (*rows)[at];
  if (const auto *b = std::get_if<git::BranchRow>(&row)) {
    const bool current = b->branch.is_current;
    const git::BranchRef branch = b->branch;
    // A running operation blocks a switch and leaves the picker open. Choosing the current branch
    // needs no git work, so it just closes the picker.
    if (!current && git.operation)
      return;
    dismiss_git_picker(app);
    if (current)
      return;
    // A remote branch goes through its own checkout call with the full refresh mode, while a local
    // one uses the panel's ordinary switch.
    if (branch.is_remote)
      start_operation(app, {"Switching branch",
                            RefreshMode::full,
                            false,
                            [name = branch.name](const std::string &folder,
                                                 const git::GitBridge *) -> git::GitResult {
                              return switched_text(git::checkout_remote_branch(folder, name), name);
                            },
                            {}});
    else
      start_switch_branch(app, branch.name);
  } else if (const auto *c = std::get_if<git::CreateBranchRow>(&row)) {
    create_picker_branch(app, std::string(c->name), secondary);
  } else if (const auto *u = std::get_if<git::AddRemoteFromUrlRow>(&row)) {
    // First of two steps: the picker stays open, the URL is kept and the emptied query now takes
    // the remote's name.
    git.pending_remote_url = u->url;
    git.remote_name_tried = false;
    query_text(app).clear();
    // Kept equal to the emptied query, so that update_picker_query does not take the clearing for
    // typing and mark the name as tried.
    git.picker_applied_query.clear();
    git.picker_selected = 0;
    git.picker_key.reset();
  } else if (const auto *r = std::get_if<git::AddRemoteRow>(&row)) {
    if (git.operation)
      return;
    // The name and URL are copied out before the picker is dismissed, which clears the query and
    // the waiting URL.
    const git::AddRemoteRow remote = *r;
    dismiss_git_picker(app);
    start_add_remote(app, remote.name, remote.url);
  }
  notify_git_panel(app);
}

void create_picker_branch(SelvorApp &app, std::string_view name, bool from_default_branch) {
  auto &git = panel(app);
  if (git.operation)
    return;
  // The name is copied before the picker is dismissed, because it may view text that the dismissal
  // clears. Outer blanks go and inner spaces become dashes: " new login page " turns into
  // "new-login-page".
  std::string dashed(trim_unicode(name));
  std::ranges::replace(dashed, ' ', '-');
  dismiss_git_picker(app);
  // The name is checked after the dashes are put in. A bad one ends in an error notice with the
  // picker already closed, and no operation starts.
  if (const auto error = git::branch_name_error(dashed)) {
    post_error(git, "Failed to create branch: " + *error);
    return;
  }
  std::optional<std::pair<std::string, std::string>> base;
  if (from_default_branch)
    base = picker_default_branch(git);
  // Reached for a plain creation and also when no default branch is known, so the secondary form
  // then falls back to the ordinary one.
  if (!base) {
    start_create_branch(app, dashed);
    return;
  }
  // The task owns copies of the name and the base, so it does not depend on this call's locals
  // when it runs.
  start_operation(app, {"Creating branch",
                        RefreshMode::full,
                        false,
                        [dashed, base = *base](const std::string &folder,
                                               const git::GitBridge *) -> git::GitResult {
                          auto done = git::create_branch_at(folder, dashed, base.second);
                          if (!done)
                            return std::unexpected(done.error());
                          return "Created " + dashed + " from " + base.second;
                        },
                        {}});
}

void delete_picker_branch(SelvorApp &app, std::size_t index, bool force) {
  auto &git = panel(app);
  // Deletion needs the Branches tab and no running operation; further down, rows that are not
  // branches and the current branch are refused too.
  if (git.picker_tab != branches_tab || git.operation)
    return;
  const auto rows = matched_branch_rows(app);
  if (index >= rows->size())
    return;
  const auto *row = std::get_if<git::BranchRow>(&(*rows)[index]);
  if (!row || row->branch.is_current)
    return;
  const std::string name = row->branch.name;
  const bool remote = row->branch.is_remote;
  // The callback is told only whether the operation failed, so the task passes the message to it
  // through this shared string.
  auto error = std::make_shared<std::string>();
  start_operation(app,
                  {"Deleting branch",
                   RefreshMode::full,
                   false,
                   [name, remote, force, error](const std::string &folder,
                                                const git::GitBridge *) -> git::GitResult {
                     auto done = git::delete_branch(folder, name, remote, force);
                     if (!done) {
                       *error = done.error().message;
                       return std::unexpected(done.error());
                     }
                     return "Deleted " + name;
                   },
                   {}},
                  [name, remote, force, error](SelvorApp &a, bool failed) {
                    auto &g = panel(a);
                    if (failed) {
                      // Only an unforced deletion leads to the question; a forced one that fails
                      // keeps its error notice. The text is compared in lower case, so git's
                      // capitals do not matter.
                      if (!force &&
                          ascii_lower(*error).find("not fully merged") != std::string::npos) {
                        // Asked instead of reported: the user may want it gone anyway.
                        g.notice.reset();
                        g.notice_at.reset();
                        GitConfirmation c;
                        // The question remembers which kind of branch it is about, so that
                        // confirming it forces the matching deletion.
                        c.action = remote ? GitConfirmation::Action::force_delete_remote_branch
                                          : GitConfirmation::Action::force_delete_branch;
                        c.branch = name;
                        c.title = "Branch \"" + name + "\" is not fully merged. Force delete it?";
                        c.confirm_label = "Force Delete";
                        g.confirmation = std::move(c);
                        // The picker makes way for the question, which needs Enter and Escape.
                        dismiss_git_picker(a);
                      }
                      return;
                    }
                    // The branch leaves the list at once instead of waiting for the refresh. Name
                    // and kind must both match, so a local branch and a remote one of the same
                    // name are not removed together.
                    std::erase_if(g.branches, [&](const git::BranchRef &b) {
                      return b.name == name && b.is_remote == remote;
                    });
                    // The plain name list is changed only for a local branch.
                    if (!remote)
                      std::erase_if(g.branch_names, [&](const auto &p) { return p.first == name; });
                    // Makes the cached rows out of date, so the next call rebuilds them without
                    // the branch.
                    ++g.branches_generation;
                  });
}

void drop_picker_stash(SelvorApp &app, std::size_t stash_index) {
  start_operation(
      app,
      {"Dropping stash",
       RefreshMode::full,
       false,
       [stash_index](const std::string &folder, const git::GitBridge *) -> git::GitResult {
         // On success the call gives the dropped stash's id, which the notice needs because the
         // stash's number no longer leads to it.
         auto id = git::drop_stash(folder, stash_index);
         if (!id)
           return std::unexpected(id.error());
         // The text names the command that brings the stash back, so a drop is never a loss
         // the notice leaves unexplained; the panel's other drop paths come through here.
         return "Dropped stash #" + std::to_string(stash_index) + " (" + *id +
                "); git stash apply " + *id + " brings it back";
       },
       {}},
      [stash_index](SelvorApp &a, bool failed) {
        if (failed)
          return;
        auto &g = panel(a);
        // Mirrors the drop in the list without waiting for the refresh.
        std::erase_if(g.stashes, [&](const git::StashEntry &s) { return s.index == stash_index; });
        // Git numbers stashes without gaps, so those after the dropped one move down: dropping 1
        // from 0, 1, 2, 3 leaves 0, 1, 2. With the old numbers a following drop or restore would
        // hit the wrong stash.
        for (auto &s : g.stashes)
          if (s.index > stash_index)
            --s.index;
        g.stash_count = g.stashes.size();
        ++g.stashes_generation;
      });
}

void pop_picker_stash(SelvorApp &app, std::size_t stash_index) {
  dismiss_git_picker(app);
  start_stash_restore(app, "Restoring stash", stash_index, true);
  notify_git_panel(app);
}

void view_picker_stash(SelvorApp &app, std::size_t stash_index) {
  dismiss_git_picker(app);
  view_stash(app, stash_index);
}

// The selection is not moved here. With the query unchanged, update_picker_query finds the same
// branch by its key in the newly filtered rows, or keeps the index if the filter hides it.
void set_picker_branch_filter(SelvorApp &app, std::uint8_t filter) {
  auto &git = panel(app);
  git.picker_branch_filter = filter;
  git.picker_flag = false;
  notify_git_panel(app);
}

void toggle_picker_filter_menu(SelvorApp &app) {
  auto &git = panel(app);
  // The highlight starts on the filter in force each time the menu is toggled.
  git.picker_filter_highlight = git.picker_branch_filter;
  git.picker_flag = !git.picker_flag;
  notify_git_panel(app);
}

std::optional<std::pair<std::string, std::string>> picker_default_branch(const GitPanelState &git) {
  return git::find_default_branch(picker_branch_source(git), git.default_branch_hints,
                                  git.configured_default_branch);
}

std::optional<std::string_view> handle_picker_key(SelvorApp &app, const gui::KeyDownEvent &e) {
  auto &git = panel(app);
  // A question in front of the picker takes Enter and Escape itself.
  if (!git.picker_open || git.confirmation ||
      app.shell.focus.focused_field.kind != FieldKind::GitPickerQuery ||
      app.shell.focus.focused_field.is_none())
    return std::nullopt;
  // The tests below run in order and the first that fits takes the key. The open filter menu comes
  // first, and Ctrl+Tab must be tested before plain Tab.
  const auto &k = e.keystroke;
  const auto &m = k.modifiers;
  const std::string &key = k.key;
  const bool stashes = git.picker_tab != branches_tab;
  // The popover shows one tab; only the modal offers both.
  const bool both_tabs = git.picker_modal;
  const bool ctrl_k = key == "k" && m.control && !m.shift && !m.alt;
  // The open menu takes Enter, Escape, Up, Down and Ctrl+K. Other keys fall through to the picker
  // while the menu stays open.
  if (git.picker_flag) {
    if (key == "enter") {
      set_picker_branch_filter(app, std::min<std::uint8_t>(git.picker_filter_highlight, 2));
      return "set_picker_branch_filter";
    }
    if (key == "escape") {
      git.picker_flag = false;
      return "close_picker_filter_menu";
    }
    if (key == "down" || key == "up") {
      // There are three filters, 0 to 2. Up adds 2 instead of subtracting 1, which is the same
      // step modulo 3 without going below zero: from 0 it gives 2.
      git.picker_filter_highlight =
          static_cast<std::uint8_t>((git.picker_filter_highlight + (key == "down" ? 1 : 2)) % 3);
      return "move_picker_filter_highlight";
    }
    if (ctrl_k) {
      git.picker_flag = false;
      git.picker_filter_highlight = git.picker_branch_filter;
      return "close_picker_filter_menu";
    }
  }
  if (both_tabs && m.control && !m.alt && !m.platform &&
      (key == "tab" || key == "pageup" || key == "pagedown")) {
    // With two tabs, forward and back lead to the same place, so all three keys just swap them.
    switch_picker_tab(app, stashes ? 0 : 1);
    return "switch_picker_tab";
  }
  if (key == "tab" && !m.control && !m.alt && !m.platform) {
    move_picker_selection(app, m.shift ? -1 : 1);
    return "move_picker_selection";
  }
  if ((key == "home" || key == "pageup" || key == "end" || key == "pagedown") && !m.control &&
      !m.alt) {
    select_picker_edge(app, key == "end" || key == "pagedown");
    return "select_picker_edge";
  }
  if ((key == "n" || key == "p") && m.control && !m.shift && !m.alt) {
    move_picker_selection(app, key == "n" ? 1 : -1);
    return "move_picker_selection";
  }
  if (key == "c" && m.control && !m.shift && !m.alt && !m.platform) {
    dismiss_git_picker(app);
    return "close_git_picker";
  }
  if (ctrl_k && !e.is_repeat && !stashes && !git.picker_flag) {
    toggle_picker_filter_menu(app);
    return "open_picker_filter_menu";
  }
  // Cycles the filter 0, 1, 2 and back to 0 without opening the menu. Repeats are ignored, so
  // holding the keys moves one step.
  if (key == "i" && m.control && m.shift && !m.alt && !e.is_repeat && !stashes) {
    set_picker_branch_filter(app, static_cast<std::uint8_t>((git.picker_branch_filter + 1) % 3));
    return "cycle_picker_branch_filter";
  }
  if (both_tabs && m.alt && !m.control && (key == "1" || key == "2")) {
    switch_picker_tab(app, key == "2" ? 1 : 0);
    return "switch_picker_tab";
  }
  // Shift+Enter is taken without effect, so it neither confirms the row nor reaches another
  // handler.
  if (key == "enter" && m.shift)
    return "nothing";
  if (key == "enter" && !m.alt) {
    confirm_picker_selection(app, m.control);
    return "confirm_picker_selection";
  }
  // Everything below needs Ctrl+Shift and a first press, so a held key cannot delete one branch
  // after another.
  if (!m.control || !m.shift || e.is_repeat)
    return std::nullopt;
  if (key == "backspace" && !stashes) {
    // Alt makes the deletion a forced one from the start, without the question about unmerged
    // work.
    delete_picker_branch(app, picker_selected_index(app), m.alt);
    return "delete_picker_branch";
  }
  if ((key == "backspace" || key == "v") && stashes && !m.alt) {
    const auto rows = matched_stashes(app);
    const std::size_t at = picker_selected_index(app);
    if (at < rows->size()) {
      // Passes on the stash's own number: in a filtered list row 0 may be stash 3.
      const std::size_t index = (*rows)[at].stash.index;
      if (key == "v")
        view_picker_stash(app, index);
      else
        ask_drop_stash(app, index); // asks first: a drop takes the stash off the list
    }
    // The key counts as taken even when no stash is listed.
    return key == "v" ? "open_stash_diff" : "ask_drop_stash";
  }
  return std::nullopt;
}

// Joins the held modifiers and the key with dashes in a fixed order: ctrl, shift and "backspace"
// give "Ctrl-Shift-Backspace".
std::string picker_key_hint_text(bool ctrl, bool alt, bool shift, bool platform,
                                 std::string_view key) {
  std::string out;
  const auto part = [&](std::string_view p) {
    if (!out.empty())
      out += '-';
    out += p;
  };
  if (ctrl)
    part("Ctrl");
  if (platform)
    part("Super");
  if (alt)
    part("Alt");
  if (shift)
    part("Shift");
  std::string name(key);
  // Only the first letter is raised, so "pageup" becomes "Pageup"; an empty key has no first
  // letter to change.
  if (!name.empty())
    name[0] = ascii_upper(name.substr(0, 1))[0];
  part(name);
  return out;
}

} // namespace selvor::collection_git
