#pragma once

#include "app/services/collection_storage_services.h"
#include "domain/records/library_collection.h"
#include "shell/request_tab.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::shell {

// The saved request behind a tab, in its own collection when that lives in a linked folder.
const RequestItem *saved_request_for_tab(const std::vector<LibraryCollection> &library,
                                         const RequestTab &tab);

// A tab restored from the session holds no mark that its auth is inherited (the mark lives in
// memory only): each tab whose auth is its saved request's, mark aside, takes that mark again,
// so it shows where its auth comes from and does not count as edited.
void take_saved_auth_marks(SelvorApp &app);

enum class SaveOutcome : std::uint8_t {
  nothing_to_save, // no saved request behind the tab: no message
  refused,         // "Could not save request"
  written,
};

// Writes the tab's request into its saved request, in the tab's own collection only; with
// `replaced`, hands back the request it replaced.
SaveOutcome write_tab_into_saved_request(std::vector<LibraryCollection> &library,
                                         const RequestTab &tab, RequestState *replaced = nullptr);

// After a tab's request was written into the library (`before` being what it replaced) and
// the save asked for: a queued save keeps the tab unsaved until its outcome comes; a refused
// one puts the library's request back at once, so the tab shows its edits unsaved.
void await_tab_save(SelvorApp &app, const RequestTab &tab, RequestState before,
                    const CollectionStorageServices::AwaitedSave &save);

// What the storage writer made of one tree save, as the tabs saved by it need to know.
struct TreeSaveResult {
  std::uint64_t generation = 0;
  // Nothing of the save is known to be on disk.
  bool failed = false;
  // Requests whose files it could not write, by collection id and request id.
  std::vector<std::pair<std::string, std::string>> refused;
};

// Settles the tab saves the result covers (every one queued up to its count): one whose file
// is written leaves its tab clean; one whose file is not puts the library's request back as
// the file holds it, so its tab shows the edits unsaved and a close asks first. Returns how
// many it settled.
std::size_t take_tree_save_result(SelvorApp &app, const TreeSaveResult &result);

} // namespace selvor::shell
