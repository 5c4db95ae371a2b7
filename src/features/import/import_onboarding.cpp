/*
 * Answers the onboarding service's calls, mostly by passing them on to the import flow and the
 * source scans. A file import goes from start_import through the path prompt into the same
 * begin_import that a folder import calls directly. state_ holds the report and the sources
 * already imported, and the scans hold the same pointer, so what either route stores there is read
 * back here. Whether an import runs is kept in the app's overlays instead.
 */
#include "features/import/import_onboarding.h"

#include "app/path_dialog.h"
#include "app/selvor_app.h"
#include "domain/import/curl/curl_request.h"
#include "domain/import/import_file.h"
#include "domain/text/ascii.h"
#include "domain/text/path_names.h"
#include "features/import/import_flow.h"
#include "features/import/import_insert.h"
#include "features/import/import_sources.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "shell/focus.h"

namespace selvor {
namespace fs = std::filesystem;

namespace {

// The parameters are taken by value because the coroutine waits for the prompt after start_import
// has returned; references to that call's locals would dangle.
gui::Task<void> prompt_task(gui::WeakEntity<SelvorApp> weak, std::shared_ptr<ImportState> state,
                            gui::Task<std::optional<std::vector<std::string>>> prompt) {
  auto chosen = co_await first_chosen_path(std::move(prompt));
  // A dismissed prompt ends here, before any flow exists, so there is nothing to cancel.
  if (!chosen)
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    selvor::begin_import(app, state, fs::path(*chosen));
    cx.notify();
  });
}

// What a scan of the import state found, as the onboarding page counts it.
DiscoveryScan scan_found(const ImportScanState &scan, std::uint8_t importable_kinds_below) {
  // Kinds are numbered so that the importable ones come first. With entries of kind 0, 1 and 2
  // holding 4, 5 and 6 requests, a bound of 1 gives one item with 4 requests, and a bound of 2
  // gives two items with 9.
  DiscoveryScan out;
  out.scanning = scan.running;
  out.scanned = scan.scanned;
  for (const ImportScanEntry &e : scan.entries)
    if (e.kind < importable_kinds_below) {
      ++out.items;
      out.requests += e.requests;
    }
  return out;
}

// Separators and "." parts do not count; letter case does.
std::vector<std::string> path_parts(const fs::path &p) {
  // A trailing separator yields an empty part, which is dropped: "/work/./api/" and "/work/api"
  // both give "/", "work", "api". A ".." is kept as it is, and the disk is not asked.
  std::vector<std::string> parts;
  for (const auto &part : p)
    if (!part.empty() && part != ".")
      parts.push_back(part.string());
  return parts;
}

// A name Windows also takes without the verbatim prefix: no control or reserved character, no
// trailing space or dot, no device name before the extension ("con.txt" included).
bool plain_windows_name(std::string_view name) {
  // The empty test must come first, as back() on an empty view is undefined.
  if (name.empty() || name.back() == ' ' || name.back() == '.')
    return false;
  // The cast keeps the bytes of non-ASCII letters, negative where char is signed, from counting as
  // control characters.
  for (const char ch : name)
    if (static_cast<unsigned char>(ch) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(ch) != std::string_view::npos)
      return false;
  // The stem ends at the first dot, so "con.tar.gz" is refused as well. The numbered devices are
  // COM1 to COM9 and LPT1 to LPT9; "COM10" and "COM0" pass.
  const std::string stem = ascii_upper(name.substr(0, name.find('.')));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
    return false;
  return !((stem.starts_with("COM") || stem.starts_with("LPT")) && stem.size() == 4 &&
           stem[3] >= '1' && stem[3] <= '9');
}

// A linked folder as the scans write it: a verbatim drive path whose every name Windows takes
// plainly loses its prefix ("\\?\C:\work\api" is "C:\work\api").
std::string plain_folder_form(const std::string &stored) {
  std::string plain = strip_verbatim_prefix(stored).string();
  if (plain == stored)
    return stored;
  // Skips the drive, whose colon would fail the name test.
  std::string_view rest = std::string_view(plain).substr(2);
  // One refused name keeps the whole stored form: in "\work\con.txt" the empty part before the
  // first separator is skipped, "work" passes and "con.txt" fails. The last name has no separator
  // after it, so the step is held to what is left.
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\\'), rest.size());
    if (end > 0 && !plain_windows_name(rest.substr(0, end)))
      return stored;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return plain;
}

} // namespace

std::expected<curl::CurlPaste, Error> ImportOnboarding::request_from_curl(std::string_view text) {
  auto paste = curl::paste_from_curl(text);
  if (!paste)
    return std::unexpected(std::move(paste.error()));
  return std::move(*paste);
}

void ImportOnboarding::start_import(SelvorApp &app) {
  // Tested before the overlays are dismissed, so a refused start leaves the screen as it was. The
  // prompt itself is not a running import; begin_import checks again once a path is chosen.
  if (import_running(app))
    return set_status(app, "An import is already in progress");
  gui::App *gui_app = app.sidebar.gui_app;
  if (!gui_app)
    return;
  shell::dismiss_overlays(app.shell);
  gui::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = false;
  gui_app->foreground()
      .spawn(prompt_task(app.sidebar.self, state_, gui_app->platform().prompt_for_paths(options)))
      .detach();
}

bool ImportOnboarding::import_running(const SelvorApp &app) {
  return app.shell.overlays.import_flow.has_value();
}

void ImportOnboarding::cancel_import(SelvorApp &app) { selvor::cancel_import(app); }

bool library_holds_collection_path(const SelvorApp &app, const std::string &path) {
  // Only the stored paths are brought to the plain form; `path` is split as given. Collections
  // without a linked folder are passed over.
  const auto wanted = path_parts(path);
  // A folder stored in its verbatim drive form (a Windows workspace file may hold one) is the
  // folder a scan lists without the prefix.
  for (const auto &c : app.collections())
    if (!c.linked_path.empty() && path_parts(plain_folder_form(c.linked_path)) == wanted)
      return true;
  return false;
}

bool ImportOnboarding::library_has_collection_path(const SelvorApp &app, const std::string &path) {
  return library_holds_collection_path(app, path);
}

bool ImportOnboarding::folder_can_be_imported(const fs::path &folder) {
  // The same two tests by which opencollection_folder_for turns a folder without our manifest
  // away.
  return importing::collection_folder_kind(folder).has_value() ||
         importing::detect_native_store(folder).has_value();
}

void ImportOnboarding::begin_import(SelvorApp &app, const fs::path &path) {
  selvor::begin_import(app, state_, path);
}

std::optional<ImportReportCounts> ImportOnboarding::import_report_counts(const SelvorApp &) {
  // No report and an empty report differ: the first gives nothing, the second zeros. `entries`
  // counts the script lines and `scripts` adds up their numbers, so lines of 3 and 2 scripts give
  // 2 and 5.
  if (!state_->report)
    return std::nullopt;
  ImportReportCounts counts;
  counts.issues = state_->report->issues.size();
  counts.entries = state_->report->scripts.size();
  for (const ScriptTranslation &t : state_->report->scripts)
    counts.scripts += t.scripts;
  return counts;
}

std::optional<ImportReport> ImportOnboarding::import_report(const SelvorApp &) {
  // Hands out a copy, so the caller's report outlives clear_import_report.
  return state_->report;
}

void ImportOnboarding::clear_import_report(SelvorApp &) { state_->report.reset(); }

void ImportOnboarding::import_yaak_workspaces(SelvorApp &app, std::vector<YaakImportJob> jobs) {
  selvor::import_yaak_workspaces(app, scans_, std::move(jobs));
}

void ImportOnboarding::start_discovery_scan(SelvorApp &app, std::uint8_t source) {
  start_source_scan(app, scans_, source);
}

DiscoveryScan ImportOnboarding::discovery_scan(const SelvorApp &app, std::uint8_t source) {
  // Postman counts its collections; Bruno its two importable kinds of folder.
  if (source == 0)
    return scan_found(app.import_scans.postman, 1);
  if (source == 1)
    return scan_found(app.import_scans.bruno, 2);
  return source_scan_state(app, *scans_, source);
}

YaakImportChoice ImportOnboarding::yaak_import_choice(const SelvorApp &) {
  return yaak_scan_choice(*scans_);
}

void ImportOnboarding::import_selected(SelvorApp &app, std::uint8_t source) {
  // The numbers are those of the page state's sources and must stay in step with discovery_scan;
  // an unknown one does nothing.
  switch (source) {
  case 0:
    return selvor::import_postman_items(app, scans_);
  case 1:
    return selvor::import_bruno_collections(app, scans_);
  case 2:
    return selvor::import_selected_yaak_workspaces(app, scans_);
  case 3:
    return selvor::import_insomnia_workspaces(app, scans_);
  default:
    return;
  }
}

bool ImportOnboarding::source_imported(const SelvorApp &, std::uint8_t source) {
  return state_->imported_sources.contains(source);
}

} // namespace selvor
