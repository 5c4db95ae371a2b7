#pragma once

#include "gui/exec/clock.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace selvor::storage {

// A request whose file changed on disk while a tab held unsaved edits of it.
struct DiskConflict {
  std::string collection_id;
  std::string request_id;
  // Its name before the reload; "Request" when it was not found.
  std::string request_name;
  // The tab holding the edits: the answers act on it, whichever tab is active.
  std::string tab_id;
};

// What the main thread keeps of the linked folders' watch. Nothing of it is stored.
struct LinkedWatchState {
  // Files of each linked collection changed outside, waiting for the collection's reload.
  std::map<std::string, std::set<std::filesystem::path>> changed;
  // When each of those reloads is due: every new change pushes it back.
  std::map<std::string, gui::Instant> due;
  // One per tab whose request changed on disk under its edits, oldest first; the dialog asks
  // about the first.
  std::vector<DiskConflict> disk_conflicts;
};

inline constexpr std::chrono::milliseconds linked_debounce{250};

} // namespace selvor::storage
