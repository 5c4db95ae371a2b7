#pragma once

#include "domain/records/library_collection.h"
#include "shell/request_tab.h"

#include <vector>

namespace selvor::shell {

// The saved request behind a tab, in its own collection when that lives in a linked folder.
const RequestItem *saved_request_for_tab(const std::vector<LibraryCollection> &library,
                                         const RequestTab &tab);

enum class SaveOutcome : std::uint8_t {
  nothing_to_save, // no saved request behind the tab: no message
  refused,         // "Could not save request"
  written,
};

// Writes the tab's request into its saved request, in the tab's own collection only.
SaveOutcome write_tab_into_saved_request(std::vector<LibraryCollection> &library,
                                         const RequestTab &tab);

} // namespace selvor::shell
