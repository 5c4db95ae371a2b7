/*
 * Fills an app with fixed git, import, sync and theme data and opens one chosen modal over it.
 * install_modal_sample swaps services for subclasses that return canned views, and
 * open_modal_sample sets the shell state that shows the modal. Both take the same name, but only
 * the first rejects an unknown one. Install first, so that the modal has its data when it is
 * drawn.
 */
#include "modal_samples.h"
#include "features/git/app_git_repository.h"
#include "features/sync/app_git_sync.h"
#include "features/themes/app_themes.h"

#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/settings/settings_subforms.h"
#include "shell/app_menu_rows.h"
#include "shell/tabs.h"
#include "support/idle_services.h"

#include <memory>

namespace probe {
namespace {

using namespace selvor;

// Returns whatever install_modal_sample has put in the public view, ignoring the app's real state.
struct SampleGit : AppGitRepository {
  GitModalsView view;
  GitModalsView git_modals_view(const SelvorApp &) override { return view; }
};

struct SampleImport : IdleOnboarding {
  YaakImportChoice choice;
  std::optional<ImportReport> report;
  YaakImportChoice yaak_import_choice(const SelvorApp &) override { return choice; }
  std::optional<ImportReport> import_report(const SelvorApp &) override { return report; }
};

struct SampleSync : sync::AppGitSync {
  SyncSettingsView sync_settings_view(const SelvorApp &app) override {
    // The base class fills the view from the app first; only the three fields below are replaced,
    // so the others still follow the app.
    SyncSettingsView v = sync::AppGitSync::sync_settings_view(app);
    v.remote_url = "git@example.test:me/sync.git";
    v.has_env_key = true;
    v.message = "Environment encryption is on for this workspace";
    return v;
  }
  CloseSyncView close_sync_view(const SelvorApp &) override {
    CloseSyncView v;
    v.repository_label = "me/sync";
    v.changes = std::vector<SyncChangeSummary>{
        {"Shop API", 3, 1, 0}, {"Payments", 0, 2, 0}, {"Old mocks", 0, 0, 4}};
    return v;
  }
};

// The three rows cover the install states: installed at the listed version, installed at an older
// one (0.9.0 against 1.0.0), and not installed. Their download counts run from 0 through 999 to
// 1234567.
struct SampleGallery : AppThemes {
  std::vector<ExtensionRow> extension_rows(const SelvorApp &) override {
    const auto row = [](std::string id, std::string name, std::vector<std::string> authors,
                        std::string description, std::string version,
                        std::optional<std::string> installed, std::uint64_t downloads) {
      ExtensionRow r;
      r.listed = true;
      r.download_count = downloads;
      r.id = std::move(id);
      r.name = std::move(name);
      r.authors = std::move(authors);
      r.version = std::move(version);
      r.installed_version = std::move(installed);
      r.description = std::move(description);
      // Reads r.id, since the id parameter was moved from above and no longer holds its text.
      r.repository = "https://github.com/example/" + r.id;
      return r;
    };
    return {row("nord", "Nord", {"Arctic Studio"}, "An arctic, north-bluish colour palette.",
                "1.2.0", "1.2.0", 1234567),
            row("catppuccin", "Catppuccin", {"Ann", "Bo"},
                "Soothing pastel theme for the high-spirited!", "1.0.0", "0.9.0", 999),
            row("gruvbox-material", "Gruvbox Material", {"Sainnhe"},
                "A gruvbox with softer contrast.", "2.0.0", std::nullopt, 0)};
  }
  // Reports the load as finished at once, because the rows are built in place and there is nothing
  // to wait for.
  GalleryLoad gallery_load(const SelvorApp &) override { return GalleryLoad::loaded; }
};

// The names install_modal_sample accepts; a new sample has to be listed here or it is refused.
const char *const names[] = {"commit",   "stash",         "remote-log", "credential", "confirm",
                             "yaak-key", "import-report", "close-sync", "encryption", "extensions"};

} // namespace

bool install_modal_sample(AppServices &services, const std::string &name) {
  bool known = false;
  for (const char *n : names)
    known = known || name == n;
  // Refused before any service is replaced, so a false result leaves the caller's services as they
  // were.
  if (!known)
    return false;
  auto git = std::make_shared<SampleGit>();
  // The view is filled through the concrete pointer, before it is stored as the services' git
  // repository.
  git->view.status = GitModalsView::Status{"main", "Update parser.cpp"};
  git->view.commit_title_limit = 50;
  git->view.stash_mode = StashMode::tracked;
  // Mixes \r\n and \n line ends and has a blank line, as text from a remote can.
  git->view.remote_log_text = "To github.com:me/shop.git\r\n ! [rejected]        main -> main "
                              "(fetch first)\r\nerror: failed to push some refs\r\n\r\nhint: "
                              "Updates were rejected because the remote contains work\n";
  git->view.prompt.askpass_question = "Password for 'https://me@github.com':";
  git->view.prompt.operation_status = "Pushing";
  git->view.confirmation = GitConfirmationView{
      "Force push?",
      "The remote branch is overwritten with yours. The push is refused if someone else "
      "pushed since your last fetch.",
      "Force Push"};
  services.git = git;
  auto import = std::make_shared<SampleImport>();
  import->choice.workspaces = {
      {"Plain", false, "wk_plain"},
      {"Payments", true, "wk_payments"},
      {"Shop", true, "wk_shop"},
  };
  import->choice.chosen = {0, 1, 2};
  // One issue is a request that was skipped, the other one that was imported with a loss, so both
  // kinds appear in the report.
  ImportReport r;
  r.source_label = "Postman collection shop.postman_collection.json";
  r.issues = {
      {"Orders / Export", "Body mode \"file\" is not supported; the request was skipped", true},
      {"Login", "Auth type \"hawk\" was imported as no auth", false}};
  r.scripts = {{"Login", 2, 0}, {"Orders / Refund", 1, 3}};
  import->report = r;
  services.onboarding = import;
  services.git_sync = std::make_shared<SampleSync>();
  // Themes are replaced only for this name; the git, onboarding and sync samples go in for every
  // accepted name.
  if (name == "extensions")
    services.themes = std::make_shared<SampleGallery>();
  return true;
}

// Sets state only and draws nothing itself. "credential" has no branch here, as its question is
// already part of the git sample's view, and an unknown name changes nothing.
void open_modal_sample(SelvorApp &app, const std::string &name) {
  auto &o = app.shell.overlays;
  if (name == "commit")
    o.commit_modal_open = true;
  else if (name == "stash")
    o.stash_modal_open = true;
  else if (name == "remote-log")
    o.remote_log_open = true;
  else if (name == "confirm")
    o.git_confirmation = true;
  else if (name == "yaak-key")
    o.yaak_key_prompt_open = true;
  else if (name == "import-report")
    o.import_report_open = true;
  else if (name == "close-sync")
    o.close_sync_prompt = true;
  else if (name == "encryption") {
    // Goes one level deeper at each step: the settings, then the sync section, then that section's
    // first subform.
    shell::toggle_settings(app.shell);
    shell::select_settings_section(app, shell::sync_settings_section);
    shell::open_settings_subform(app, 0);
  } else if (name == "extensions") {
    // The tab is marked open before it is made the active one.
    app.shell.tabs.extensions_tab_open = true;
    shell::activate_tab(app.shell, shell::TabKey::of(shell::TabKind::extensions));
  }
}

} // namespace probe
