/*
 * Manages the runner tabs held in the shell's state: finds, opens, activates and closes them, and
 * converts them to and from their session form. A tab stores the ids of its collection and folder,
 * and runner_tab_target looks them up again on each use, so a rename shows at once and a deletion
 * yields no target. New ids come from one counter, which must not fall behind the numbers of
 * restored tabs. Opening and closing go through activate_runner_tab, which lets the shell switch
 * pages before the focus is settled.
 */
#include "features/runner/runner_tabs.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "domain/records/library_tree.h"
#include "features/runner/run_start.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

namespace selvor::runner {

namespace {

constexpr std::string_view runner_prefix = "runner-tab-";

// Reads the number out of a tab id: "runner-tab-7" and "runner-tab-+7" both give 7. A missing
// number, a second sign or a value too large for 64 bits gives none.
std::optional<std::uint64_t> runner_number(std::string_view id) {
  if (!id.starts_with(runner_prefix))
    return std::nullopt;
  id.remove_prefix(runner_prefix.size());
  if (id.starts_with('+'))
    id.remove_prefix(1);
  if (id.empty() || id.front() < '0' || id.front() > '9')
    return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), n);
  // The digits must reach the end of the id, so "runner-tab-7x" is refused and not read as 7.
  if (ec != std::errc() || end != id.data() + id.size())
    return std::nullopt;
  return n;
}

std::vector<std::string> request_tab_ids(const SelvorApp &app) {
  std::vector<std::string> ids;
  ids.reserve(app.shell.tabs.request_tabs.size());
  for (const auto &t : app.shell.tabs.request_tabs)
    ids.push_back(t.id);
  return ids;
}

// Drops the ids of request tabs that are no longer open and pulls the strip position back into
// range: position 5 with three request tabs left becomes 3, after the last.
void keep_open_request_tabs(RunnerTab &tab, const std::set<std::string> &open,
                            std::size_t request_tabs) {
  std::erase_if(tab.opened_request_tab_ids,
                [&](const std::string &id) { return !open.contains(id); });
  tab.strip_index = std::min<std::uint64_t>(tab.strip_index, request_tabs);
}

} // namespace

// The pointer leads into the tab list itself, so don't keep it across a call that adds or removes
// tabs.
RunnerTab *find_runner_tab(SelvorApp &app, const std::string &id) {
  for (auto &t : app.shell.tabs.runner_tabs)
    if (t.id == id)
      return &t;
  return nullptr;
}

const RunnerTab *find_runner_tab(const SelvorApp &app, const std::string &id) {
  // The cast lets one loop serve both overloads. The lookup writes nothing and the result goes out
  // const again.
  return find_runner_tab(const_cast<SelvorApp &>(app), id);
}

RunnerTab *active_runner_tab(SelvorApp &app) {
  const auto &active = app.shell.tabs.active_runner_id;
  return active ? find_runner_tab(app, *active) : nullptr;
}

const RunnerTab *active_runner_tab(const SelvorApp &app) {
  return active_runner_tab(const_cast<SelvorApp &>(app));
}

// Gives null once the tab is closed or holds a different run, so callers must expect a run without
// a tab.
RunnerTab *tab_of_run(SelvorApp &app, std::uint64_t run_id) {
  for (auto &t : app.shell.tabs.runner_tabs)
    if (t.run && t.run->run_id == run_id)
      return &t;
  return nullptr;
}

const LibraryCollection *find_collection(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

void open_runner_tab(SelvorApp &app, const std::string &collection_id,
                     const std::optional<std::string> &folder_id) {
  if (!find_collection(app, collection_id)) {
    set_status(app, "Collection not found", true);
    return;
  }
  // One tab per target: the same collection and folder bring the existing tab forward. No folder
  // and some folder count as different targets.
  for (const auto &t : app.shell.tabs.runner_tabs)
    if (t.collection_id == collection_id && t.folder_id == folder_id) {
      activate_runner_tab(app, t.id);
      return;
    }
  RunnerTab tab;
  tab.id = std::string(runner_prefix) + std::to_string(++app.shell.tabs.runner_tab_counter);
  tab.collection_id = collection_id;
  tab.folder_id = folder_id;
  tab.strip_index = app.shell.tabs.request_tabs.size();
  // Copied before the move below, which takes the tab's own id with it.
  const std::string id = tab.id;
  app.shell.tabs.runner_tabs.push_back(std::move(tab));
  activate_runner_tab(app, id);
}

RestoredRunnerTabs restore_runner_tabs(const std::vector<SessionRunnerTab> &session_tabs,
                                       const std::optional<std::string> &active_id,
                                       const std::vector<std::string> &request_tab_ids) {
  const std::set<std::string> open(request_tab_ids.begin(), request_tab_ids.end());
  RestoredRunnerTabs out;
  for (const auto &s : session_tabs) {
    // An id without a readable number still restores its tab but leaves the counter alone. With
    // tabs 3 and 9 the counter becomes 9, and the next tab opened gets 10.
    if (auto n = runner_number(s.id))
      out.runner_tab_counter = std::max(out.runner_tab_counter, *n);
    RunnerTab tab;
    tab.id = s.id;
    tab.collection_id = s.collection_id;
    tab.folder_id = s.folder_id;
    tab.deselected.insert(s.deselected.begin(), s.deselected.end());
    tab.collapsed_folders.insert(s.collapsed_folders.begin(), s.collapsed_folders.end());
    tab.strip_index = s.strip_index;
    tab.opened_request_tab_ids = s.opened_request_tab_ids;
    keep_open_request_tabs(tab, open, request_tab_ids.size());
    out.tabs.push_back(std::move(tab));
  }
  // An active id that names none of the restored tabs is dropped, leaving no runner tab active.
  if (active_id &&
      std::ranges::any_of(out.tabs, [&](const RunnerTab &t) { return t.id == *active_id; }))
    out.active_runner_id = active_id;
  return out;
}

void install_restored_runner_tabs(SelvorApp &app, const std::vector<SessionRunnerTab> &tabs,
                                  const std::optional<std::string> &active_id) {
  // The request tabs have to be in place before this runs: against an empty list each runner tab
  // would lose its opened request ids and move to strip position 0.
  auto restored = restore_runner_tabs(tabs, active_id, request_tab_ids(app));
  auto &t = app.shell.tabs;
  t.runner_tabs = std::move(restored.tabs);
  t.active_runner_id = restored.active_runner_id;
  // The larger value wins, so a number handed out before the restore is not given out again.
  t.runner_tab_counter = std::max(t.runner_tab_counter, restored.runner_tab_counter);
}

std::vector<SessionRunnerTab> session_runner_tabs(const SelvorApp &app) {
  std::vector<SessionRunnerTab> out;
  // Runs and their results are not written, so a restored tab starts without one.
  for (const auto &t : app.shell.tabs.runner_tabs) {
    SessionRunnerTab s;
    s.id = t.id;
    s.collection_id = t.collection_id;
    s.folder_id = t.folder_id;
    s.deselected.assign(t.deselected.begin(), t.deselected.end());
    s.collapsed_folders.assign(t.collapsed_folders.begin(), t.collapsed_folders.end());
    s.strip_index = t.strip_index;
    s.opened_request_tab_ids = t.opened_request_tab_ids;
    out.push_back(std::move(s));
  }
  return out;
}

void settle_runner_activation(SelvorApp &app) {
  if (app.services.text_input)
    app.services.text_input->blur_focused_input(app);
  shell::dismiss_overlays(app.shell);
}

void activate_runner_tab(SelvorApp &app, const std::string &id) {
  if (!find_runner_tab(app, id))
    return;
  // The shell clears the other pages, then asks the runner to settle the focus.
  shell::activate_tab(app.shell, shell::TabKey::runner(id));
  // With no app behind the shell nobody calls back into the runner, so the active id is set and
  // the focus settled here.
  if (!app.shell.app) {
    app.shell.tabs.active_runner_id = id;
    settle_runner_activation(app);
  }
  shell::scroll_to_active_tab(app.shell);
}

std::optional<RunnerTarget> runner_tab_target(const SelvorApp &app, const RunnerTab &tab) {
  const auto *collection = find_collection(app, tab.collection_id);
  if (!collection)
    return std::nullopt;
  // A null folder stands for the whole collection. That is why a folder that can't be found
  // returns no target below: leaving it null would widen the run to everything.
  RunnerTarget target{collection, nullptr};
  if (tab.folder_id) {
    target.folder = find_folder(collection->items, *tab.folder_id);
    if (!target.folder)
      return std::nullopt;
  }
  return target;
}

std::optional<RunnerTarget> active_runner_target(const SelvorApp &app) {
  const auto *tab = active_runner_tab(app);
  return tab ? runner_tab_target(app, *tab) : std::nullopt;
}

std::string runner_strip_title(const SelvorApp &app, const RunnerTab &tab) {
  auto target = runner_tab_target(app, tab);
  if (!target)
    return "Missing collection";
  if (target->folder)
    return target->collection->name + " / " + target->folder->name;
  return target->collection->name;
}

std::string runner_tab_title(const SelvorApp &app) {
  const auto *tab = active_runner_tab(app);
  return tab ? runner_strip_title(app, *tab) : "Missing collection";
}

void prune_runner_tabs(SelvorApp &app) {
  auto &t = app.shell.tabs;
  std::erase_if(t.runner_tabs,
                [&](const RunnerTab &tab) { return !runner_tab_target(app, tab).has_value(); });
  // Checked after the erase, so that an active id whose tab has just gone is cleared with it.
  if (t.active_runner_id && !find_runner_tab(app, *t.active_runner_id))
    t.active_runner_id.reset();
  const auto ids = request_tab_ids(app);
  const std::set<std::string> open(ids.begin(), ids.end());
  for (auto &tab : t.runner_tabs)
    keep_open_request_tabs(tab, open, ids.size());
}

void close_runner_tab(SelvorApp &app, const std::string &id) {
  auto &t = app.shell.tabs;
  auto it = std::ranges::find_if(t.runner_tabs, [&](const RunnerTab &r) { return r.id == id; });
  if (it == t.runner_tabs.end())
    return;
  // Moved out before the erase, as the steps below still need the tab. `id` is read again after
  // this, so it must not refer to the closed tab's own string.
  RunnerTab closed = std::move(*it);
  t.runner_tabs.erase(it);
  cut_off_run(app, closed);
  forget_run_bodies(closed);
  shell::remember_closed_tab(app.shell, std::nullopt, std::move(closed));
  // Closing a background tab leaves the active one alone. Otherwise the last runner tab in the
  // list takes over, or the request tabs if no runner tab remains.
  if (t.active_runner_id == id) {
    t.active_runner_id.reset();
    if (!t.runner_tabs.empty())
      activate_runner_tab(app, t.runner_tabs.back().id);
    else if (!t.request_tabs.empty())
      shell::focus_active_tab(app.shell);
  }
  shell::scroll_to_active_tab(app.shell);
}

void close_active_runner_tab(SelvorApp &app) {
  // Takes a copy of the id, because close_runner_tab holds it by reference and resets the field it
  // came from.
  if (auto id = app.shell.tabs.active_runner_id)
    close_runner_tab(app, *id);
}

} // namespace selvor::runner
