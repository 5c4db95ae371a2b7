#pragma once

#include "domain/records/library_collection.h"
#include "domain/records/session_tab.h"
#include "shell/request_tab.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::runner {

using shell::RunnerTab;

RunnerTab *find_runner_tab(SelvorApp &app, const std::string &id);
const RunnerTab *find_runner_tab(const SelvorApp &app, const std::string &id);
RunnerTab *active_runner_tab(SelvorApp &app);
const RunnerTab *active_runner_tab(const SelvorApp &app);
// The runner tab whose run carries `run_id`.
RunnerTab *tab_of_run(SelvorApp &app, std::uint64_t run_id);

const LibraryCollection *find_collection(const SelvorApp &app, const std::string &id);

// Activates the tab of this collection and folder, appending a new one when there is none;
// "Collection not found" when the library has no such collection.
void open_runner_tab(SelvorApp &app, const std::string &collection_id,
                     const std::optional<std::string> &folder_id);

struct RestoredRunnerTabs {
  std::vector<RunnerTab> tabs;
  std::optional<std::string> active_runner_id;
  std::uint64_t runner_tab_counter = 0;
};
RestoredRunnerTabs restore_runner_tabs(const std::vector<SessionRunnerTab> &session_tabs,
                                       const std::optional<std::string> &active_id,
                                       const std::vector<std::string> &request_tab_ids);
// Restores into the window's tabs, with the counter never going back.
void install_restored_runner_tabs(SelvorApp &app, const std::vector<SessionRunnerTab> &tabs,
                                  const std::optional<std::string> &active_id);
std::vector<SessionRunnerTab> session_runner_tabs(const SelvorApp &app);

void activate_runner_tab(SelvorApp &app, const std::string &id);
// What the activation does besides choosing the tab: the focus and the overlays go.
void settle_runner_activation(SelvorApp &app);

struct RunnerTarget {
  const LibraryCollection *collection = nullptr;
  const FolderNode *folder = nullptr;
};
std::optional<RunnerTarget> runner_tab_target(const SelvorApp &app, const RunnerTab &tab);
std::optional<RunnerTarget> active_runner_target(const SelvorApp &app);

// "collection", "collection / folder", or "Missing collection".
std::string runner_strip_title(const SelvorApp &app, const RunnerTab &tab);
std::string runner_tab_title(const SelvorApp &app);

// Drops the tabs whose collection or folder is gone; clamps the strip places.
void prune_runner_tabs(SelvorApp &app);

void close_runner_tab(SelvorApp &app, const std::string &id);
void close_active_runner_tab(SelvorApp &app);

} // namespace selvor::runner
