#pragma once

#include "gui/element/scroll_handle.h"
#include "gui/exec/clock.h"
#include "input/field_id.h"
#include "shell/request_tab.h"
#include "shell/tab_key.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace selvor::shell {

// The response panel's per-tab view state; its fields come with the response panels.
struct ResponseView {
  bool body_prepared = false;
};

inline constexpr std::size_t closed_tab_history_limit = 10;

// A tab's save handed to the storage writer whose outcome has not come back yet.
struct PendingTabSave {
  std::string tab_id;
  std::string collection_id;
  std::string request_id;
  // What the save put into the library, and what the library held before it (the file's).
  RequestState written;
  RequestState before;
  // The count the writer's outcome of it carries.
  std::uint64_t generation = 0;
};

// The tabs of the window: request tabs, runner tabs, the special tabs and their order.
struct TabState {
  std::vector<RequestTab> request_tabs;
  // Kept when it names no open tab (after the last tab closed).
  std::string active_request_tab_id;
  std::optional<std::string> active_runner_id;
  std::vector<RunnerTab> runner_tabs;
  bool extensions_tab_open = false;
  bool git_graph_tab_open = false;
  bool extensions_page_shown = false;
  bool project_diff_page_shown = false;
  bool git_graph_page_shown = false;
  std::uint64_t extensions_tab_slot = 0;
  std::uint64_t extensions_tab_runner_mark = 0;
  std::uint64_t next_request_tab_number = 1;
  std::uint64_t runner_tab_counter = 0;
  // The last id given to a collection run; only the task of a run's current id writes to it.
  std::uint64_t runner_run_counter = 0;
  std::optional<std::string> selected_project_request_id;
  std::map<std::string, ResponseView> response_views;
  std::vector<FieldId> revealed_secret_fields;
  // Oldest first; at most ten entries over both kinds.
  std::vector<RequestTab> closed_request_tabs;
  // Where each closed request tab stood among the request tabs, beside it.
  std::vector<std::uint64_t> closed_request_slots;
  std::vector<RunnerTab> closed_runner_tabs;
  std::vector<std::uint8_t> closed_tab_kinds; // 0 request, 1 runner
  bool tab_strip_scrolled_by_user = false;
  // The last frame drew the signs at the strip's ends: its room was that much narrower.
  bool tab_strip_signs_shown = false;
  // A request tab pressed in the strip: with the button held, the pointer passing over another
  // request tab moves it there; the release ends it.
  struct TabDrag {
    std::string id;
    float start_x = 0;
    bool moved = false;
  };
  std::optional<TabDrag> tab_drag;
  gui::ScrollHandle tab_strip_scroll;
  // The close asked once for a tab with unsaved edits ("*" for every tab); the next close of
  // the same tab goes ahead.
  std::optional<std::string> close_asked;
  // Autosave: since when the active tab's edits wait, the check arranged for later, and the
  // request of the last write that left the tab modified (not tried again until it changes).
  std::optional<gui::Instant> autosave_pending_since;
  std::optional<std::pair<std::string, RequestState>> autosave_failed;
  // Saves not known to be on disk yet, oldest first: their tabs still count as unsaved.
  std::vector<PendingTabSave> pending_saves;
  // The active tab and its request as the last sharing of edits left them: a request that
  // differs from it was edited since, and its tab's state is the one its other tabs take.
  std::optional<std::pair<std::string, RequestState>> shared_edits_seen;
};

} // namespace selvor::shell
