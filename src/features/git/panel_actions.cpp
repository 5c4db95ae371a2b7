/*
 * Carries out what the git panel's controls ask for: staging, commit checks, the new branch row,
 * co-authors, pull request pages and opening files or diffs. The functions read the last status
 * held in the panel state, and most do nothing or return an empty result while there is none. Slow
 * or changing work is passed on, to queue_staging, start_create_branch or a background read, and
 * failures the user should see become a notice through post_error. Text being typed lives in the
 * shell's field_texts, which the commit check and the branch name consult before the panel's own
 * copy.
 */
#include "features/git/panel_actions.h"

#include "app/selvor_app.h"
#include "domain/git/git_commands.h"
#include "domain/git/git_log.h"
#include "domain/git/git_runner.h"
#include "domain/records/library_tree.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_draft.h"
#include "features/git/git_operations.h"
#include "features/git/git_refresh.h"
#include "features/git/graph/git_graph.h"
#include "features/sidebar/sidebar.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "shell/focus.h"

#include <algorithm>
#include <filesystem>

namespace selvor::collection_git {
namespace fs = std::filesystem;

namespace {

void post_error(SelvorApp &app, std::string text) {
  auto &git = panel(app);
  git.notice = std::move(text);
  git.notice_is_error = true;
  git.notice_at = git.gui_app ? git.gui_app->foreground().now() : gui::Instant{};
}

// The pointer leads into the status entries, so it holds only until the status is replaced; null
// means no status or no such path.
const git::StatusEntry *entry_of(const SelvorApp &app, const std::string &path) {
  const auto &git = panel(app);
  if (!git.status)
    return nullptr;
  for (const auto &e : git.status->entries)
    if (e.path == path)
      return &e;
  return nullptr;
}

} // namespace

std::pair<char32_t, char32_t> letters_after_staging(char32_t x, char32_t y, bool stage) {
  const std::pair<char32_t, char32_t> same{x, y};
  if (stage) {
    if (x == U'U')
      return same;
    if (y == U'A')
      return x == U'A' ? same : std::pair{U'A', U' '};
    if (y == U'U')
      return same;
    if (y == U'D')
      return x == U'D' ? same : std::pair{U'D', U' '};
    if (x == U'?' && y == U'?')
      return {U'A', U' '};
    if (y == U' ')
      return same;
    return {y, U' '};
  }
  // Conflict letters stay as they are in this direction too, whichever side holds the U.
  if (x == U'U' || y == U'U')
    return same;
  if (y == U'D') {
    if (x == U' ' || x == U'D')
      return same;
    return x == U'A' ? std::pair{U'?', U'?'} : std::pair{U' ', U'D'};
  }
  if ((y == U'A' || x == U' ') && (x == U' ' || x == U'A'))
    return same;
  if (y == U'A')
    return {U' ', U'A'};
  if (x == U'A')
    return {U'?', U'?'};
  // A work tree letter outranks the index letter: 'MM' and 'RM' both give ' M', while 'R ' gives '
  // R'.
  return {U' ', y == U' ' ? x : y};
}

void toggle_entry_staging(SelvorApp &app, const std::string &path) {
  const auto *e = entry_of(app, path);
  if (!e)
    return;
  // Anything left in the work tree means stage, so a partly staged 'MM' is staged in full first;
  // only a fully staged entry such as 'M ' is unstaged.
  const bool stage = e->y != U' ' || e->x == U' ' || e->x == U'U' || git::entry_in_conflict(*e) ||
                     (e->x == U'?' && e->y == U'?');
  // A renamed entry carries its old path as well, so both halves of the rename are staged or
  // unstaged together.
  std::vector<std::string> paths{e->path};
  if (e->orig_path)
    paths.push_back(*e->orig_path);
  queue_staging(app, std::move(paths), stage);
}

// Returns copies in status order. `section` must be a name status_section_name gives under the
// current grouping, otherwise the result is empty.
std::vector<git::StatusEntry> section_entries(const SelvorApp &app, std::string_view section) {
  std::vector<git::StatusEntry> out;
  const auto &git = panel(app);
  if (git.status)
    for (const auto &e : git.status->entries)
      if (git::status_section_name(e, git.prefs.group_by) == section)
        out.push_back(e);
  return out;
}

void toggle_section_staging(SelvorApp &app, std::string_view section) {
  const auto entries = section_entries(app, section);
  // One entry with something to stage decides for the whole section: 'M ' with ' M' stages both,
  // and only when all are fully staged does the press unstage them.
  const bool stage = std::any_of(entries.begin(), entries.end(), [](const git::StatusEntry &e) {
    return e.y != U' ' || e.x == U' ' || e.x == U'U';
  });
  std::vector<std::string> paths;
  for (const auto &e : entries) {
    paths.push_back(e.path);
    if (e.orig_path)
      paths.push_back(*e.orig_path);
  }
  queue_staging(app, std::move(paths), stage);
}

// Returns the first reason that forbids a commit, or nothing when one may start. Any running
// operation counts as a commit in progress.
std::optional<std::string> commit_blocker(const SelvorApp &app) {
  const auto &git = panel(app);
  if (!git.status)
    return "No changes to commit";
  if (git.operation)
    return "Commit in progress";
  const auto &entries = git.status->entries;
  if (std::any_of(entries.begin(), entries.end(), git::entry_in_conflict))
    return "You must resolve conflicts before committing";
  // Once the field has an entry it wins even when empty, so a message the user has erased blocks
  // the commit instead of falling back to the stored one.
  auto typed = app.shell.field_texts.find(FieldKind::GitCommitMessage);
  const std::string &message =
      typed == app.shell.field_texts.end() ? git.commit_message : typed->second;
  if (is_blank(message))
    return "No commit message";
  // A staged change is enough; blank, '?' and 'U' in the index column don't count as staged.
  for (const auto &e : entries)
    if (e.x != U' ' && e.x != U'?' && e.x != U'U')
      return std::nullopt;
  if (git.commit_amend)
    return std::nullopt;
  // With nothing staged, changes to tracked files still allow the commit: a lone ' M' passes,
  // while a list of only untracked files is blocked.
  if (std::any_of(entries.begin(), entries.end(),
                  [](const git::StatusEntry &e) { return !git::entry_untracked(e); }))
    return std::nullopt;
  return "No changes to commit";
}

namespace {

// The row goes with its text; a focus left in the hidden field would take the keys.
void close_new_branch_row(SelvorApp &app) {
  auto &git = panel(app);
  git.branch_name_text.clear();
  app.shell.field_texts[FieldKind::GitBranchName].clear();
  git.branch_input_open = false;
  if (app.shell.focus.focused_field.kind == FieldKind::GitBranchName)
    shell::drop_focus(app.shell);
}

} // namespace

void create_branch_from_input(SelvorApp &app) {
  auto &git = panel(app);
  // The field holds what is typed; the panel's own text is what was set without typing.
  const auto typed = app.shell.field_texts.find(FieldKind::GitBranchName);
  // The name is taken as a copy before the row closes, since closing clears both texts it may come
  // from. A blank name leaves the row open.
  const std::string name = git::trim_git_text(
      typed != app.shell.field_texts.end() && !typed->second.empty() ? typed->second
                                                                     : git.branch_name_text);
  if (name.empty())
    return;
  close_new_branch_row(app);
  start_create_branch(app, name);
}

void open_new_branch_row(SelvorApp &app) {
  close_git_menus(panel(app));
  panel(app).branch_input_open = true;
  shell::focus_field(app.shell, FieldId::of(FieldKind::GitBranchName));
}

void cancel_new_branch_row(SelvorApp &app) { close_new_branch_row(app); }

void open_commit_editor(SelvorApp &app) {
  close_git_menus(panel(app));
  panel(app).commit_editor_open = true;
  app.shell.focus.focused_field = FieldId::of(FieldKind::GitCommitMessage);
}

// Only the editor goes: the message text is untouched, and the focus is dropped whichever field
// held it.
void close_commit_editor(SelvorApp &app) {
  panel(app).commit_editor_open = false;
  app.shell.focus.focused_field = FieldId::none();
}

namespace {

// The list shows only while it is still wanted: no close and no other repository since.
gui::Task<void> apply_co_authors(gui::WeakEntity<SelvorApp> weak, std::string root,
                                 std::uint64_t request,
                                 gui::Task<std::vector<git::CoAuthor>> read) {
  auto people = co_await read;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    auto &git = panel(app);
    // The request number tells reads apart: if the list was reopened and now waits for request 2,
    // the result of request 1 is dropped here.
    if (git.co_author_request != request || !git.status || git.status->root != root)
      return;
    git.co_author_request = 0;
    git.co_author_candidates = std::move(people);
    cx.notify();
  });
}

} // namespace

void toggle_co_author_list(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.status)
    return;
  // Taken before the overlays close, so it tells the state at the press. A read still running
  // counts as open, so a second press starts no other read.
  const bool was_open = git.co_author_candidates.has_value() || git.co_author_request != 0;
  shell::dismiss_overlays(app.shell);
  close_git_popovers(git);
  if (was_open || !git.gui_app)
    return;
  // git log over 300 commits is no work for the main thread.
  static std::uint64_t requests = 0;
  // Counting starts at 1 because 0 means that no read is pending.
  git.co_author_request = ++requests;
  const std::string root = git.status->root;
  // The worker gets its own copy of the root and never touches the app; the result is applied
  // through the weak handle.
  auto read =
      git.gui_app->background().spawn([root] { return git::recent_co_authors(root, 300, 8); });
  apply_co_authors(git.self, root, git.co_author_request, std::move(read)).detach();
}

void add_co_author(SelvorApp &app, const git::CoAuthor &person) {
  // The text is built the same way each time, so toggle_commit_trailer gets an identical line for
  // the same person.
  const std::string trailer = "Co-authored-by: " + person.name + " <" + person.email + ">";
  set_commit_message(app, git::toggle_commit_trailer(commit_message(app), trailer));
}

// Takes the remote from the upstream name up to its first slash, so 'origin/feature/x' gives
// 'origin'; without a usable upstream the first configured remote serves. It runs git and waits
// for the answer on the calling thread.
std::optional<std::string> pull_request_page(const SelvorApp &app) {
  const auto &git = panel(app);
  if (!git.status || !git.status->header.branch)
    return std::nullopt;
  const auto &header = git.status->header;
  std::optional<std::string> remote;
  if (header.upstream && header.upstream->find('/') != std::string::npos)
    remote = header.upstream->substr(0, header.upstream->find('/'));
  else if (!git.remotes.empty())
    remote = git.remotes.front();
  if (!remote)
    return std::nullopt;
  // The end-of-options mark keeps git from reading a remote name that starts with a dash as an
  // option.
  auto url =
      git::run_git_trimmed(git.status->root, {"remote", "get-url", "--end-of-options", *remote});
  if (!url || url->empty())
    return std::nullopt;
  return git::pull_request_url(*url, *header.branch);
}

void open_pull_request_page(SelvorApp &app) {
  auto &git = panel(app);
  if (!git.status)
    return;
  if (!git.status->header.branch)
    return post_error(app, "Check out a branch first");
  close_git_menus(git);
  auto page = pull_request_page(app);
  if (!page)
    return post_error(app, "No pull request page is known for this remote.");
  if (git.gui_app)
    git.gui_app->platform().open_url(*page);
}

std::optional<std::string> find_request_for_path(const SelvorApp &app, const std::string &path) {
  const auto &git = panel(app);
  if (!git.status)
    return std::nullopt;
  // Paths are compared as text only: the disk is not read and symbolic links are not resolved.
  const fs::path full = (fs::path(git.status->root) / path).lexically_normal();
  for (const auto &c : app.collections()) {
    if (c.linked_path.empty())
      continue;
    const fs::path folder = fs::path(c.linked_path).lexically_normal();
    const fs::path relative = full.lexically_relative(folder);
    // An empty, '.' or '..' start means the file is not inside this collection's folder. With a
    // folder of /w/api, /w/api/items/x.yml gives 'items/x.yml' and the ids 'oc-items/x.yml' and
    // 'oc-x.yml'.
    if (relative.empty() || relative == "." || *relative.begin() == "..")
      continue;
    std::string rel = relative.generic_string();
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // The exact path first: a folder holding both x.yml and items/x.yml opens the file that
    // changed, whatever the order of the tree.
    std::vector<std::string> candidates{"oc-" + rel};
    if (rel.starts_with("items/"))
      candidates.push_back("oc-" + rel.substr(6));
    for (const auto &id : candidates)
      if (find_request_in_tree(c.items, id))
        return id;
  }
  return std::nullopt;
}

void open_entry_request(SelvorApp &app, const std::string &path) {
  const auto *e = entry_of(app, path);
  if (!e)
    return;
  const auto id = find_request_for_path(app, e->path);
  // The diff page closes only once a request is found, so a file without one leaves the view as it
  // was.
  if (!id)
    return;
  close_project_diff_page(app);
  sidebar::open_request_tab(app, *id);
}

void open_file_diff(SelvorApp &app, const std::string &path) {
  DiffTarget target;
  target.path = path;
  open_diff_target(app, target);
}

void compare_with_default_branch(SelvorApp &app) {
  const auto &base = panel(app).default_branch_base;
  if (!base)
    return post_error(app, "No default branch to compare with.");
  DiffTarget target;
  target.base = base;
  open_diff_target(app, target);
}

void open_entry_click_target(SelvorApp &app, const std::string &path, bool control) {
  // Control swaps the preference: with project_diff set, a plain press shows the whole diff and a
  // control press the single file; with another setting, control shows the whole diff.
  const auto click = panel(app).prefs.entry_click;
  // The whole uncommitted diff, even when the page shows one file or one scope: re-showing the
  // open page would leave the press on another file showing the old one. The pressed file is
  // the one the page reveals.
  if ((click == GitEntryClick::project_diff) != control)
    return open_diff_target(app, DiffTarget{}, path);
  // Checked beforehand because open_entry_request does nothing when there is no request; such
  // files fall through to their diff.
  if (click == GitEntryClick::view_file && find_request_for_path(app, path))
    return open_entry_request(app, path);
  open_file_diff(app, path);
}

} // namespace selvor::collection_git
