/*
 * Turns the documents loaded at startup into the root object, then attaches the keymap in a second
 * step. build_selvor_app moves the loaded data into a fresh SelvorApp and settles what doesn't fit
 * together: unusable widths, an active tab or workspace id that names nothing, a project view
 * without a project. start_app_keymap needs an entity handle, so it runs after the root object has
 * been placed in the app's object store. From then on, keymap changes reach the app through a
 * watcher callback that holds just weak handles.
 */
#include "app/build_selvor_app.h"

#include "app/keymap_runtime.h"
#include "app/services/onboarding_services.h"
#include "domain/codegen/sample_requests.h"
#include "domain/persistence/data_layout.h"
#include "features/feedback/feedback_form.h"
#include "features/runner/runner_tabs.h"
#include "features/sync/git_sync_services.h"
#include "features/themes/theme_watch.h"
#include "shell/status_texts.h"
#include "shell/tabs.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

namespace selvor {
namespace {

// NaN has to be caught before the comparisons: every comparison with it is false, so std::max and
// std::min would hand it through. With a smallest value of 240, a stored 100 becomes 240 and
// positive infinity becomes the largest finite float.
float at_least(std::optional<float> stored, float absent, float smallest) {
  if (!stored || std::isnan(*stored))
    return absent;
  float v = std::max(*stored, smallest);
  return std::min(v, std::numeric_limits<float>::max());
}

float rounded(float v) { return std::round(v); }

// Unique to the millisecond of the system clock, which is enough for its single use below, when
// the workspace list is empty.
std::string new_workspace_id() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return "workspace-" + std::to_string(ms);
}

// An absent id counts as not found, so callers handle "nothing chosen" and "chosen one is gone" in
// the same way.
bool names_workspace(const std::vector<WorkspaceEntry> &list,
                     const std::optional<std::string> &id) {
  return id && std::any_of(list.begin(), list.end(), [&](auto &w) { return w.id == *id; });
}

} // namespace

shell::RequestTab restored_request_tab(SessionTab &saved) {
  shell::RequestTab tab;
  tab.id = saved.id;
  tab.request = std::move(saved.request);
  tab.collection_id = saved.collection_id;
  tab.saved_request_id = saved.restored_saved_request_id();
  tab.response_id = saved.response_id;
  // The comparison is by content, not by id: a tab outside any collection whose request still
  // equals the sample gets its baseline back, while an edited one comes back without it.
  if (!tab.collection_id && tab.request == sample_tab_request())
    tab.opened_with = tab.request;
  return tab;
}

// "request-tab-7" and "request-tab-+7" both give 7. "request-tab-", "request-tab-7a",
// "request-tab--1" and a number too large for 64 bits give none.
std::optional<std::uint64_t> request_tab_number(std::string_view id) {
  constexpr std::string_view prefix = "request-tab-";
  if (id.size() < prefix.size() || !id.starts_with(prefix))
    return std::nullopt;
  std::string_view rest = id.substr(prefix.size());
  // std::from_chars takes no plus sign, so one is removed here; a second one still makes the parse
  // fail.
  if (rest.starts_with('+'))
    rest.remove_prefix(1);
  if (rest.empty())
    return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (ec != std::errc() || end != rest.data() + rest.size())
    return std::nullopt;
  return n;
}

layout::LayoutState layout_values_from(const UiDocument &ui) {
  layout::LayoutState v;
  v.sidebar_width = at_least(ui.sidebar_width, 240, 240);
  v.code_panel_width = at_least(ui.code_panel_width, 420, 320);
  v.env_panel_width = at_least(ui.env_panel_width, 420, 280);
  v.sync_panel_width = at_least(ui.sync_panel_width, 420, 300);
  // A NaN or infinite fraction is passed over, leaving the value LayoutState starts with;
  // std::clamp would not turn NaN into a usable number.
  if (ui.response_split_fraction && std::isfinite(*ui.response_split_fraction))
    v.response_split_fraction = std::clamp(*ui.response_split_fraction, 0.0f, 1.0f);
  // Taken from the widths already raised to their minimum, so both forms agree: a stored 300.6
  // stays 300.6 above and becomes 301 here.
  v.sidebar_width_px = rounded(v.sidebar_width);
  v.code_panel_width_px = rounded(v.code_panel_width);
  v.env_panel_width_px = rounded(v.env_panel_width);
  v.sync_panel_width_px = rounded(v.sync_panel_width);
  v.sidebar_collapsed = ui.sidebar_collapsed;
  v.code_panel_open = ui.code_panel_open;
  v.env_panel_open = ui.env_panel_open;
  v.response_hidden = ui.response_hidden;
  return v;
}

SelvorApp build_selvor_app(gui::App &, StartupEssentials essentials, AppServices services,
                           const AppFiles &files) {
  SelvorApp a;
  a.services = std::move(services);
  // p and session refer into essentials, which is emptied piece by piece below. A field that has
  // been moved out can't be read again further down.
  ProfileTree &p = essentials.profile;
  SessionDocument &session = p.session;

  // 1. Tabs.
  for (auto &t : session.tabs)
    a.shell.tabs.request_tabs.push_back(restored_request_tab(t));
  // Added just when the session restored no tab. Its id follows the numbered pattern, so the
  // numbering step below counts it and goes on with 2.
  if (a.shell.tabs.request_tabs.empty() && p.starter_tab) {
    shell::RequestTab tab;
    tab.id = "request-tab-1";
    tab.request = sample_tab_request();
    tab.opened_with = tab.request;
    a.shell.tabs.request_tabs.push_back(std::move(tab));
  }
  // 2. Numbering.
  std::uint64_t highest = 0;
  bool any = false;
  for (auto &tab : a.shell.tabs.request_tabs)
    if (auto n = request_tab_number(tab.id)) {
      highest = std::max(highest, *n);
      any = true;
    }
  // Continues after the highest restored number, not after the tab count: tabs 2 and 7 give 8, so
  // closing gaps can't bring back an id still in use.
  a.shell.tabs.next_request_tab_number = any ? highest + 1 : 1;
  // 3. Active tab.
  if (!a.shell.tabs.request_tabs.empty()) {
    // A saved id that matches no restored tab falls back to the first tab. With no tabs at all the
    // active id stays unset.
    auto &wanted = session.active_request_tab_id;
    bool found =
        wanted && std::any_of(a.shell.tabs.request_tabs.begin(), a.shell.tabs.request_tabs.end(),
                              [&](auto &t) { return t.id == *wanted; });
    a.shell.tabs.active_request_tab_id = found ? *wanted : a.shell.tabs.request_tabs.front().id;
  }
  // 4. Runner tabs; pruned once the collections are in.
  runner::install_restored_runner_tabs(a, session.runner_tabs, session.restored_active_runner_id());
  // A restored strip opens on its active tab, not on its first.
  shell::scroll_to_active_tab(a.shell);
  // 5. Workspaces.
  a.workspaces = std::move(p.workspaces);
  a.active_workspace_id = p.active_workspace_id;
  // The fresh workspace has a new id that no stored choice can name, so the profile's choice is
  // cleared and the fallback below selects it.
  if (a.workspaces.empty()) {
    a.workspaces.push_back({new_workspace_id(), "Default"});
    a.active_workspace_id.reset();
  }
  // This machine's own choice wins over the profile's, but just while it names an existing
  // workspace. If the profile says A and the machine says B, B is used; if B is gone, A stays, and
  // if A is gone too, the first in the list is taken.
  if (names_workspace(a.workspaces, p.local_session.active_workspace))
    a.active_workspace_id = p.local_session.active_workspace;
  if (!names_workspace(a.workspaces, a.active_workspace_id))
    a.active_workspace_id = a.workspaces.front().id;
  a.collections_loading = p.collections_deferred;
  a.data_folder = files.data_folder;
  // 7. Environment keys unlocked on this machine.
  if (!files.data_folder.empty())
    a.unlocked_env_keys.read_in_background(sync_env_keys_path(files.data_folder),
                                           [data = files.data_folder](const std::string &bytes) {
                                             // The callback keeps its own copy of the folder, so
                                             // it doesn't depend on the caller's files object when
                                             // it runs.
                                             return open_env_keys_file_bytes(data, bytes);
                                           });
  // 8. Window layout, and the feedback report left unsent.
  a.layout = layout_values_from(p.ui);
  if (p.local_session.feedback_draft)
    feedback::restore_feedback_draft(a, *p.local_session.feedback_draft);
  // 9. Sidebar view.
  a.project_collection_id = session.project_collection_id;
  // A saved project view needs a project collection and otherwise turns into history. With no
  // saved view, the presence of a project collection decides, which is why the id is set first.
  if (!session.sidebar_view)
    a.sidebar_view = a.project_collection_id ? SidebarView::project : SidebarView::history;
  else if (*session.sidebar_view == SidebarView::project && !a.project_collection_id)
    a.sidebar_view = SidebarView::history;
  else
    a.sidebar_view = *session.sidebar_view;
  // 10. Session values and settings.
  a.collection_environment_ids = std::move(session.collection_environment_ids);
  a.expanded_collections = {session.expanded_collections.begin(),
                            session.expanded_collections.end()};
  shell::restore_request_panels(a.shell, session);
  a.response_panel = session.response_panel.value_or(ResponsePanelTab::body);
  a.shell.menus.script_tab =
      static_cast<std::uint8_t>(session.script_tab.value_or(ScriptTab::assert_));
  a.shell.menus.vars_tab = static_cast<std::uint8_t>(session.vars_tab.value_or(VarsTab::pre));
  a.env_panel_tab = session.env_panel_tab.value_or(EnvPanelTab::collection);
  a.active_environment_id = session.active_environment_id;
  a.settings = std::move(p.settings);
  a.git_sync_interval_minutes = a.settings.git_sync_interval_minutes;
  // With no interval set, the choice still starts at 5; a setting of 15 gives 15 in both fields.
  a.sync_interval_choice_minutes =
      a.settings.git_sync_interval_minutes ? a.settings.git_sync_interval_minutes : 5;
  *a.library = std::move(p.collections);
  a.environments = std::move(p.environments);
  a.globals = std::move(p.globals);
  a.project_requests = std::move(p.project_requests);
  a.history = std::move(p.history);
  a.favorites = std::move(p.favorites);
  // The jar the loads read, not an empty one: cookies kept on disk must survive a restart.
  a.cookie_jar = std::move(essentials.cookie_jar);
  a.themes = std::move(essentials.themes);
  // A load failure replaces the idle text without being marked as an error, and it also keeps a
  // skipped theme from overwriting it below.
  a.status_message = essentials.load_failure_message.value_or(layout::idle_status_text());
  a.status_is_error = false;
  // A theme file that did not read is said as when one is dropped in while the window is open.
  if (!essentials.load_failure_message && !a.themes.skipped.empty()) {
    a.status_message = theme_skip_status(a.themes.skipped.front());
    a.status_is_error = true;
  }
  return a;
}

void start_app_keymap(gui::App &app, const gui::Entity<SelvorApp> &entity,
                      const std::filesystem::path &data_folder,
                      std::optional<PreparedKeymap> prepared) {
  // Shared between this function and the root object, which stores it in a.keymap. The watcher
  // callback below gets a weak pointer, so it doesn't extend the runtime's life.
  auto runtime =
      std::make_shared<KeymapRuntime>(app, persistence::keymap_document_path(data_folder));
  std::optional<std::string> status;
  (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
    // Set before start_keymap is called, so the runtime already carries the user's preset when it
    // starts.
    runtime->shortcut_overrides.preset = a.settings.keymap_preset;
    a.keymap = runtime;
  });
  start_keymap(*runtime, std::move(prepared));
  (void)entity.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
    // An empty message leaves the status from construction in place, such as a load failure.
    if (!runtime->status_message.empty())
      set_status(a, runtime->status_message, runtime->status_is_error);
  });
  // Watched in both branches: a keymap.json that had to be rewritten from the saved overrides
  // is still the user's file, and later outside edits of it must arrive.
  std::error_code ec;
  // The error_code overload reports a failed check as false instead of throwing. The keymap is
  // already running at this point; without a folder it just isn't watched.
  if (!std::filesystem::is_directory(data_folder, ec))
    return;
  auto weak = entity.downgrade();
  run_keymap_watcher(app, runtime, [weak, runtime_weak = std::weak_ptr(runtime)] {
    auto live = runtime_weak.lock();
    if (!live)
      return;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      if (!live->status_message.empty())
        set_status(a, live->status_message, live->status_is_error);
      cx.notify();
    });
  });
}

} // namespace selvor
