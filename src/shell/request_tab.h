#pragma once

#include "domain/records/ordered_string_map.h"
#include "domain/records/request.h"
#include "domain/response/response_record.h"
#include "features/request/request.h"
#include "gui/element/list.h"
#include "gui/element/scroll_handle.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace selvor::shell {

// One open request tab.
struct RequestTab {
  RequestState request = default_request_state();
  // "request-tab-" and a decimal number, unique among the open tabs.
  std::string id;
  std::optional<ResponseRecord> last_response;
  std::optional<std::string> project_request_id;
  // Saving the tab writes into this collection only.
  std::optional<std::string> collection_id;
  std::optional<std::string> saved_request_id;
  // The stored response the tab shows, loaded the first time it is viewed.
  std::optional<std::string> response_id;
  // What the tab was opened with when that was not the blank request: a history entry, a
  // request of a collection kept in the data folder. Edits are measured against it.
  std::optional<RequestState> opened_with;
  // The request panel (Params, Headers, ...) and the response panel (Body, Headers, ...) this
  // tab shows while it is not the active one.
  std::uint8_t request_panel = 0;
  std::uint8_t response_panel = 0;
};

// An open runner tab: the strip's place and what the runner runs and shows.
struct RunnerTab {
  // "runner-tab-" and a decimal number.
  std::string id;
  std::string collection_id;
  // Request tabs opened from its results; the strip puts them right after it.
  std::vector<std::string> opened_request_tab_ids;
  // One row per iteration; none for a new tab.
  std::vector<OrderedStringMap> data_rows;
  // Per row, the names whose value is no text (a JSON data file's); may be shorter.
  std::vector<std::map<std::string, EnvVarKind, std::less<>>> data_kinds;
  // The file name the rows were read from, shown beside them.
  std::string data_file;
  // None runs the whole collection.
  std::optional<std::string> folder_id;
  std::optional<send::RunnerRun> run;
  std::unordered_set<std::string> deselected;
  gui::ListState results_list_state;
  gui::ScrollHandle order_list_state;
  std::unordered_set<std::string> collapsed_folders;
  // Insertion slot among the request tabs.
  std::uint64_t strip_index = 0;
  // Used when there are no data rows.
  std::uint32_t iterations = 1;
  // A count given beside the data rows (a command-line run): the rows in turn, the last row
  // again past them. None runs one iteration per row.
  std::optional<std::uint32_t> data_iterations;
  bool show_results = false;
  // 0 all, 1 passed, 2 failed, 3 skipped.
  std::uint8_t result_filter = 0;
};

} // namespace selvor::shell
