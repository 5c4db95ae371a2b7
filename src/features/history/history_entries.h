#pragma once

#include "domain/records/library_collection.h"
#include "domain/response/last_response_mark.h"
#include "domain/response/response_record.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
class CollectionStorageServices;
namespace shell {
struct RequestTab;
}
} // namespace selvor

// The history of sent requests and the favorites. Main thread only.
namespace selvor::storage {

// A copy of the active request under a new id: the first tab's when the active id names none,
// the default request without tabs.
RequestItem new_request_item(const SelvorApp &app, std::string_view name);

// A history entry ("Sent", "Failed") for `sent`, or the active request, first in the list; an
// entry of the same request goes. Queues no save: the caller saves.
std::string add_history_request(SelvorApp &app, std::string_view name,
                                const RequestState *sent = nullptr);

// The star of the request view: removes the favorite of the active request when there is one,
// else adds one ("Added to favorites: /path", "Removed from favorites: /path"), and saves.
// Nothing for a request without a URL.
void toggle_favorite(SelvorApp &app);
bool active_request_is_favorite(const SelvorApp &app);

// Writes a tab opened from a favorite (no collection holds its request) back into that
// favorite, as Ctrl+S and a send do; the tab then counts as saved. False when the tab names no
// favorite or holds nothing new. Queues no save: the caller saves.
bool save_tab_into_favorite(SelvorApp &app, shell::RequestTab &tab);

// How each history entry's kept response ended, read from the stored documents (their bodies
// stay unread): after a restart the rows show "200 \u00b7" again. Any thread.
using HistoryMarks = std::vector<std::pair<std::string, LastResponseMark>>;
HistoryMarks read_history_marks(CollectionStorageServices &storage,
                                const std::vector<std::pair<std::string, std::string>> &kept);
// The (entry id, response id) of every history entry that kept its response.
std::vector<std::pair<std::string, std::string>>
history_kept_responses(const std::vector<RequestItem> &history);
// Gives the rows their marks; a row sent again meanwhile keeps its newer one.
void remember_history_marks(SelvorApp &app, const HistoryMarks &marks);

// Puts the stored response the tab names (`response_id`) into the tab, ready to show; a tab
// whose response is gone keeps none.
void show_stored_response(SelvorApp &app, shell::RequestTab &tab);

// The stored response of that id formatted for display, none when it is gone. Any thread.
std::optional<ResponseRecord> stored_response_for_display(CollectionStorageServices &storage,
                                                          const std::string &response_id);

} // namespace selvor::storage
