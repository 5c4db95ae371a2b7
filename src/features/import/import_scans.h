#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor {

struct SelvorApp;

// One thing a scan of another client's data found. Kinds are the source's own: Postman 0
// collection, 1 environment, 2 history, 3 backup; Bruno 0 collection folder, 1 Bruno folder,
// 2 missing, 3 unusable.
struct ImportScanEntry {
  std::uint8_t kind = 0;
  std::string name;
  std::string path;
  std::uint64_t requests = 0;
  bool operator==(const ImportScanEntry &) const = default;
};

struct ImportScanSummary {
  std::size_t items = 0;
  std::uint64_t requests = 0;
  bool operator==(const ImportScanSummary &) const = default;
};

// What a finished scan hands back to the main thread.
struct ImportScanResult {
  bool found = false;
  std::optional<std::string> message;
  ImportScanSummary summary;
  std::vector<ImportScanEntry> entries;
};

// One scan as the window shows it; a result replaces everything of the one before.
struct ImportScanState {
  bool running = false;
  // A scan has completed: an empty result is then news to show, not a page yet to fill.
  bool scanned = false;
  bool found = false;
  std::optional<std::string> message;
  ImportScanSummary summary;
  std::vector<ImportScanEntry> entries;
  // Positions in `entries`.
  std::set<std::size_t> selected;
};

struct ImportScans {
  ImportScanState postman;
  ImportScanState bruno;
};

// The completions of the two scans, on the main thread; the caller redraws. Postman preselects
// its collections, Bruno its collection folders the library has not linked yet.
void apply_postman_scan(SelvorApp &app, ImportScanResult result);
void apply_bruno_scan(SelvorApp &app, ImportScanResult result);
// A scan of workspaces: those that hold requests are chosen.
void apply_workspace_scan(ImportScanState &scan, ImportScanResult result);

} // namespace selvor

// What the presses of the settings page's Import Data section do, by source (0 Postman,
// 1 Bruno, 2 Yaak, 3 Insomnia). Yaak's and Insomnia's lists change nothing while no import
// service keeps the page.
namespace selvor::import_page {

void show_source(SelvorApp &app, std::uint8_t source);
void scan_source(SelvorApp &app, std::uint8_t source);
// Bruno: every folder that can still be linked or imported.
void select_all(SelvorApp &app, std::uint8_t source);
void clear_selection(SelvorApp &app, std::uint8_t source);
void import_selection(SelvorApp &app, std::uint8_t source);
// The file chooser of Import Collection, for a file exported from another client.
void import_a_file(SelvorApp &app);
// Checked against the list as it is now, which may have changed since the frame was drawn.
void toggle_entry_at(SelvorApp &app, std::uint8_t source, std::size_t position);
void toggle_group_selection(SelvorApp &app, std::uint8_t source, std::uint8_t kind);
void toggle_group_fold(SelvorApp &app, std::uint8_t source, std::uint8_t kind);

} // namespace selvor::import_page
