#pragma once

#include "base/error.h"
#include "domain/import/curl/curl_request.h"
#include "domain/records/library_collection.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

struct SelvorApp;

// What the status bar's import chip counts of the last import's report.
struct ImportReportCounts {
  std::size_t issues = 0;
  std::size_t entries = 0;
  // Translated scripts over all entries.
  std::size_t scripts = 0;
};

// One item of an import that was skipped or raised a warning.
struct ImportIssue {
  std::string label;
  std::string message;
  // Skipped; otherwise imported with a warning.
  bool skipped = false;
};

// How one item's scripts were translated into Scrivel.
struct ScriptTranslation {
  std::string label;
  std::size_t scripts = 0;
  // Lines that will not run as written.
  std::size_t attention_lines = 0;
};

// The report of the last finished import.
struct ImportReport {
  // What was imported, as the report names it ("Postman collection shop.json").
  std::string source_label;
  std::vector<ImportIssue> issues;
  std::vector<ScriptTranslation> scripts;
};

// A Yaak workspace the import page's scan found.
struct YaakWorkspaceEntry {
  std::string name;
  bool encrypted = false;
  std::string id;
};

// One workspace to import: its id and name as scanned, and the key pasted for it (none when
// nothing but white space was pasted).
struct YaakImportJob {
  std::string workspace_id;
  std::string workspace_name;
  std::optional<std::string> workspace_key;
  bool operator==(const YaakImportJob &) const = default;
};

// The Yaak workspaces found, in scan order, and the ones ticked on the import page.
struct YaakImportChoice {
  std::vector<YaakWorkspaceEntry> workspaces;
  std::set<std::size_t> chosen;
};

// What a discovery scan of one other client's data on this machine has found so far.
struct DiscoveryScan {
  bool scanning = false;
  bool scanned = false;
  std::size_t items = 0;
  std::size_t requests = 0;
};

struct ImportPageState;

// What the application core needs of import, onboarding and code generation.
class OnboardingServices {
public:
  virtual ~OnboardingServices() = default;
  virtual void start_import(SelvorApp &app) = 0;
  virtual bool import_running(const SelvorApp &app) = 0;
  virtual void cancel_import(SelvorApp &app) = 0;
  // Imports the chosen Yaak workspaces, in scan order.
  virtual void import_yaak_workspaces(SelvorApp &app, std::vector<YaakImportJob> jobs) = 0;
  // The request a curl command stands for with the status line of its paste, or the parser's
  // message.
  virtual std::expected<curl::CurlPaste, Error> request_from_curl(std::string_view text) = 0;
  // None before the first import.
  virtual std::optional<ImportReportCounts> import_report_counts(const SelvorApp &app) = 0;
  // A folder of another client's collection or data store, which the import can copy in.
  virtual bool folder_can_be_imported(const std::filesystem::path &folder) = 0;
  // Imports that folder as a copy.
  virtual void begin_import(SelvorApp &app, const std::filesystem::path &folder) = 0;
  // The discovery scans by source: 0 Postman, 1 Bruno, 2 Yaak, 3 Insomnia. Starting one that
  // runs does nothing.
  virtual void start_discovery_scan(SelvorApp &app, std::uint8_t source) {
    (void)app;
    (void)source;
  }
  virtual DiscoveryScan discovery_scan(const SelvorApp &app, std::uint8_t source) {
    (void)app;
    (void)source;
    return {};
  }
  // The import page's lists, kept by the import service; none from a stand-in.
  virtual ImportPageState *import_page_state() { return nullptr; }
  // The import page's Import of one source's chosen items (0 Postman, 1 Bruno, 2 Yaak,
  // 3 Insomnia); it reports in the status line.
  virtual void import_selected(SelvorApp &app, std::uint8_t source) {
    (void)app;
    (void)source;
  }
  // Some collection of the library is linked to that folder.
  virtual bool library_has_collection_path(const SelvorApp &app, const std::string &path) = 0;
  // None before the first import.
  virtual std::optional<ImportReport> import_report(const SelvorApp &app) {
    (void)app;
    return std::nullopt;
  }
  // Forgets the last import's report, as a switch to another workspace does.
  virtual void clear_import_report(SelvorApp &app) { (void)app; }
  // The keys typed for the workspaces are `ShellState::yaak_workspace_keys`, by list index.
  virtual YaakImportChoice yaak_import_choice(const SelvorApp &app) {
    (void)app;
    return {};
  }
  // The source was imported in this run.
  virtual bool source_imported(const SelvorApp &app, std::uint8_t source) {
    (void)app;
    (void)source;
    return false;
  }
};

} // namespace selvor
