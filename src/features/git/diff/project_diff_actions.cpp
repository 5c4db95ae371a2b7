/*
 * Turns keys pressed on the project diff page into actions on its hunks, and holds small actions
 * behind the toolbar and headers. handle_project_diff_key decides whether the page may take a key,
 * project_diff_key_code maps it to a code and flag without touching any state, and the code picks
 * staging, moving or folding. Staging and restoring share the page's selected hunk, which
 * ensure_selected_hunk brings up to date before use. The restore chord spans two calls, so its
 * start time lives in diff_view between them.
 */
#include "features/git/diff/project_diff_actions.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/git/git_runner.h"
#include "domain/text/ascii.h"
#include "features/git/diff/project_diff_ops.h"
#include "features/git/git_draft.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_refresh.h"
#include "features/git/git_repository_services.h"
#include "features/git/panel_actions.h"
#include "features/git/panel_keys.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace selvor::collection_git {
namespace {

// The selected hunk, or the first one when none is; none while the diff loads.
std::optional<git::LineKey> ensure_selected_hunk(ProjectDiffPage &page) {
  if (!page.files)
    return std::nullopt;
  const auto visible = visible_hunks(page);
  // The selection is a pair of indices and can outlive the hunk it named. One that visible_hunks
  // no longer lists is dropped, so staging and restoring do not act on it.
  if (page.selected_hunk && std::ranges::find(visible, *page.selected_hunk) == visible.end())
    page.selected_hunk.reset();
  if (!page.selected_hunk)
    select_adjacent_hunk(page, true);
  return page.selected_hunk;
}

bool text_field_focused(const SelvorApp &app) {
  static constexpr std::array kinds{FieldKind::GitCommitMessage, FieldKind::GitBranchName,
                                    FieldKind::GitPickerQuery,   FieldKind::GitStashMessage,
                                    FieldKind::GitGraphSearch,   FieldKind::GitSecret,
                                    FieldKind::GitRemoteUrl};
  return std::ranges::find(kinds, app.shell.focus.focused_field.kind) != kinds.end();
}

// Without a gui_app both ends of a chord read the same default Instant, so the time between them
// is zero and the chord still counts as in time.
gui::Instant diff_actions_now_of(const SelvorApp &app) {
  const auto &git = panel(app);
  return git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
}

} // namespace

// Modifiers are part of the match: Alt+Y gives {0, 1}, Alt+Shift+Y {1, 1} and Ctrl+Alt+Y {2, 0},
// while Ctrl+Alt+Shift+Y fits no branch and comes back as code 7.
DiffKeyCode project_diff_key_code(std::string_view key, bool control, bool alt, bool shift) {
  const std::string k = ascii_lower(key);
  if ((k == "," || k == ".") && alt && !control && !shift)
    return {3, static_cast<std::uint8_t>(k == "." ? 1 : 0)};
  if (k == "f7" && !control && !alt)
    return {3, static_cast<std::uint8_t>(shift ? 0 : 1)};
  if (k == "y" && alt && !control)
    return shift ? DiffKeyCode{1, 1} : DiffKeyCode{0, 1};
  if (k == "y" && alt && control && !shift)
    return {2, 0};
  if (k == "enter" && control && shift && !alt)
    return {5, 0};
  if (k == "k" && control && !alt && !shift)
    return {6, 0};
  return {};
}

void toggle_hunk_staging(SelvorApp &app, std::uint8_t code, bool and_next) {
  auto &git = panel(app);
  if (!git.project_diff)
    return;
  auto &page = *git.project_diff;
  const auto hunk = ensure_selected_hunk(page);
  if (!hunk)
    return;
  const auto state = hunk_staged_state(page, hunk->first, hunk->second);
  // A hunk already in the wanted state starts no git operation, but with and_next the selection
  // still moves on, so repeated presses walk through the hunks. Code 2 passes false and so keeps
  // its place.
  switch (code) {
  case 0:
    if (state == git::HunkState::staged) {
      if (and_next)
        select_adjacent_hunk(page, true);
    } else {
      start_stage_hunk(app, hunk->first, hunk->second, and_next);
    }
    break;
  case 1:
    if (state == git::HunkState::unstaged) {
      if (and_next)
        select_adjacent_hunk(page, true);
    } else {
      start_unstage_hunk(app, hunk->first, hunk->second, and_next);
    }
    break;
  case 2:
    if (state == git::HunkState::staged)
      start_unstage_hunk(app, hunk->first, hunk->second, false);
    else
      start_stage_hunk(app, hunk->first, hunk->second, false);
    break;
  default:
    break;
  }
}

void restore_selected_hunk(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.project_diff)
    return;
  const auto hunk = ensure_selected_hunk(*git.project_diff);
  if (hunk && can_restore_hunks(git, hunk->first))
    ask_restore_hunk(app, hunk->first, hunk->second, true);
}

// The panel is brought into view first, so the message field can be seen if the commit cannot
// start. A message that is blank after trimming, or a reason from commit_blocker, leads to the
// focus instead of a commit.
void commit_from_project_diff(SelvorApp &app) {
  if (!app.services.git->panel_visible(app)) {
    // A panel docked on the left shows only with the side area; one docked right leaves the
    // side area as the user set it.
    if (panel(app).prefs.dock != GitPanelDock::right)
      app.layout.sidebar_collapsed = false;
    app.services.git->set_git_panel_open(app, true);
    app.layout.panel_drag.reset();
  }
  if (!git::trim_git_text(commit_message(app)).empty() && !commit_blocker(app)) {
    start_commit(app);
    return;
  }
  focus_commit_message(app);
}

std::optional<std::string_view> handle_project_diff_key(SelvorApp &app,
                                                        const gui::KeyDownEvent &e) {
  auto &git = panel(app);
  // Taken out before any early return, so whatever key arrives next uses the chord up: Ctrl+K,
  // then another key, then Ctrl+R restores nothing.
  const auto chord = std::exchange(git.diff_view.restore_chord_at, std::nullopt);
  // Besides the page's own conditions: the branch picker, a waiting git question and a focused
  // git text field keep their keys, so a key meant for them stages or restores no hunk.
  if (!app.shell.tabs.project_diff_page_shown || !git.project_diff || !git.project_diff->files ||
      git.project_diff->commit || git.project_diff->target.base || git.picker_open ||
      git.confirmation || text_field_focused(app))
    return std::nullopt;
  const auto &k = e.keystroke;
  const auto &m = k.modifiers;
  if (m.platform)
    return std::nullopt;
  // Tested before the ordinary mapping. The limit is strict: after Ctrl+K at 10.0 s, Ctrl+R counts
  // at 11.9 s but no longer at 12.0 s.
  if (chord && diff_actions_now_of(app) - *chord < std::chrono::seconds(2) &&
      ascii_lower(k.key) == "r" && m.control) {
    restore_selected_hunk(app);
    return "restore_selected_hunk";
  }
  const auto code = project_diff_key_code(k.key, m.control, m.alt, m.shift);
  // A mapped key is reported as taken even when its action finds nothing to do; code 7 falls to
  // the default and leaves the key to others.
  switch (code.code) {
  case 0:
  case 1:
  case 2:
    toggle_hunk_staging(app, code.code, code.flag == 1);
    return "toggle_hunk_staging";
  case 3:
    select_adjacent_hunk(*git.project_diff, code.flag == 1);
    return "select_adjacent_hunk";
  case 5:
    toggle_fold_all_files(app);
    return "toggle_fold_all_files";
  case 6:
    // Set after the exchange above cleared it, so a second Ctrl+K starts the two seconds afresh.
    git.diff_view.restore_chord_at = diff_actions_now_of(app);
    return "restore_chord_start";
  default:
    return std::nullopt;
  }
}

void toggle_file_fold(SelvorApp &app, const std::string &path) {
  auto &git = panel(app);
  if (!git.project_diff)
    return;
  // Folds are kept by path, not by index, so they do not depend on a file's place in the list. The
  // rows are derived from them and have to be rebuilt after a change.
  auto &folded = git.project_diff->folded_files;
  if (const auto at = std::ranges::find(folded, path); at != folded.end())
    folded.erase(at);
  else
    folded.push_back(path);
  rebuild_project_diff_rows(*git.project_diff);
}

void set_diff_split(SelvorApp &app, bool split) {
  auto &git = panel(app);
  // An unchanged value stops here, which spares the row rebuild and the profile save.
  if (!git.project_diff || git.project_diff->split == split)
    return;
  auto &page = *git.project_diff;
  page.split = split;
  rebuild_project_diff_rows(page);
  git.prefs.diff_split = split;
  // The choice goes to the page, the panel's preferences and the settings; the settings must hold
  // it before the profile is saved below.
  app.settings.git_panel.diff_split = split;
  page.word_diff = git.prefs.word_diff;
  app.services.storage->save_profile_tree(app);
}

void toggle_commit_description(SelvorApp &app) {
  if (auto &p = panel(app).project_diff)
    p->description_expanded = !p->description_expanded;
}

void note_copied_text(SelvorApp &app, const std::string &text) {
  panel(app).diff_view.clipboard_text = text;
}

} // namespace selvor::collection_git
