#include "app/services/unbuilt_services.h"
#include "app/collection_git/app_git_repository.h"
#include "app/panels/app_request_panels.h"
#include "domain/git/git_tools.h"

#include "app/storage/app_collection_storage.h"
#include "app/text_input/app_text_input.h"

#include "app/send/send_services.h"
#include "app/shell/shell_window_services.h"
#include "app/shell/theme_selector.h"
#include "app/sidebar/app_sidebar.h"
#include "update/app_updates.h"

#include "app/selvor_app.h"

#include <cstdio>

namespace selvor {

ProfileTree UnbuiltCollectionStorage::load_profile_tree(const std::filesystem::path &,
                                                        LoadProblems &) {
  ProfileTree tree;
  tree.starter_tab = true;
  tree.collections_deferred = true;
  return tree;
}

std::filesystem::path
UnbuiltCollectionStorage::workspace_folder(const std::filesystem::path &data_folder,
                                           const std::string &workspace_id) {
  return data_folder / "profile" / "workspaces" / workspace_id;
}

std::vector<LibraryCollection>
UnbuiltCollectionStorage::load_collections(const std::filesystem::path &, const SecretOverlays &,
                                           LoadProblems &) {
  return {};
}

void UnbuiltCollectionStorage::save_profile_tree(SelvorApp &app) {
  std::fprintf(stderr, "selvor: %.*s\n", static_cast<int>(save_unavailable_message.size()),
               save_unavailable_message.data());
  set_status(app, std::string(save_unavailable_message), true);
}

void UnbuiltRequestExecution::save_cookie_jar(SelvorApp &app) {
  std::fprintf(stderr, "selvor: %.*s\n", static_cast<int>(save_unavailable_message.size()),
               save_unavailable_message.data());
  set_status(app, std::string(save_unavailable_message), true);
}

bool UnbuiltGitSync::git_cli_available() { return git::git_cli_available(); }
bool UnbuiltGitSync::github_cli_available() { return git::github_cli_available(); }

void UnbuiltWindowShell::apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) {
  collections_mut(app) = std::move(loaded.collections);
  app.environments = std::move(loaded.environments);
  app.globals = std::move(loaded.globals);
  app.project_requests = std::move(loaded.project_requests);
  app.history = std::move(loaded.history);
  app.favorites = std::move(loaded.favorites);
  app.shell.recent_projects = std::move(loaded.session.recent_projects);
}

RequestState UnbuiltOnboarding::sample_request_state() {
  RequestState r;
  r.method = "GET";
  r.url = "https://api.example.com/v1/users/me";
  r.headers.push_back({"Authorization", "Bearer sk_test_sample_key", "", true});
  r.headers.push_back({"Accept", "application/json", "", true});
  return r;
}

bool UnbuiltOnboarding::folder_can_be_imported(const std::filesystem::path &folder) {
  std::error_code ec;
  return std::filesystem::is_regular_file(folder / "bruno.json", ec);
}

namespace {

// Separators and "." parts do not count; letter case does.
std::vector<std::string> path_parts(const std::filesystem::path &p) {
  std::vector<std::string> parts;
  for (const auto &part : p)
    if (!part.empty() && part != ".")
      parts.push_back(part.string());
  return parts;
}

} // namespace

bool UnbuiltOnboarding::library_has_collection_path(const SelvorApp &app, const std::string &path) {
  const auto wanted = path_parts(path);
  for (const auto &c : app.collections())
    if (!c.linked_path.empty() && path_parts(c.linked_path) == wanted)
      return true;
  return false;
}

SyncSettingsView UnbuiltGitSync::sync_settings_view(const SelvorApp &app) {
  SyncSettingsView v;
  v.workspace_name = "Default";
  for (const auto &w : app.workspaces)
    if (w.id == app.active_workspace_id)
      v.workspace_name = w.name;
  return v;
}

void UnbuiltGitSync::open_sync_connect_form(SelvorApp &app) {
  set_status(app, "Could not connect a sync repository: git sync is not built yet", true);
}

// Nothing is copied until the import exists; the status says so rather than leave the
// "importing" message standing.
void UnbuiltOnboarding::begin_import(SelvorApp &app, const std::filesystem::path &folder) {
  set_status(app, "Could not import " + folder.filename().string() + ": importing is not built yet",
             true);
}

void UnbuiltCollectionRunner::open_runner_tab(SelvorApp &app, const std::string &,
                                              const std::optional<std::string> &) {
  set_status(app, "Could not run the folder: the collection runner is not built yet", true);
}

void UnbuiltTextInput::blur_focused_input(SelvorApp &app) {
  app.shell.focus.focused_field = FieldId::none();
}

std::optional<std::string>
UnbuiltTextInput::text_input_for_field(const SelvorApp &app, std::uint64_t kind, std::uint64_t) {
  auto it = app.shell.field_texts.find(static_cast<FieldKind>(kind));
  if (it != app.shell.field_texts.end())
    return it->second;
  return std::nullopt;
}

void UnbuiltWindowShell::save_request_to_collection(SelvorApp &app, const std::string &) {
  set_status(app, std::string(save_unavailable_message), true);
}

void UnbuiltWindowShell::toggle_code_panel(SelvorApp &app) {
  app.layout.code_panel_open = !app.layout.code_panel_open;
  if (app.layout.code_panel_open)
    app.layout.env_panel_open = false;
  app.services.storage->save_profile_tree(app);
}

AppServices default_app_services() {
  AppServices s;
  s.storage = std::make_shared<storage::AppCollectionStorage>();
  s.text_input = std::make_shared<AppTextInput>();
  s.themes = std::make_shared<shell::ShellThemes>();
  s.git_sync = std::make_shared<UnbuiltGitSync>();
  s.onboarding = std::make_shared<UnbuiltOnboarding>();
  s.updates_crash = std::make_shared<update::AppUpdates>();
  s.window_shell = std::make_shared<ShellWindowServices>();
  s.git = std::make_shared<AppGitRepository>();
  s.requests = std::make_shared<send::SendServices>();
  s.sidebar = std::make_shared<AppSidebar>();
  s.runner = std::make_shared<UnbuiltCollectionRunner>();
  s.panels = std::make_shared<panels::AppRequestPanels>();
  s.script_packages = std::make_shared<UnbuiltScriptPackages>();
  return s;
}

} // namespace selvor
