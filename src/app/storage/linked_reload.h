#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct LibraryCollection;
struct SelvorApp;
} // namespace selvor
namespace selvor::storage {
struct DiskConflict;
}

// Linked collections read back after outside edits, and the answers to a disk conflict. Main
// thread only.
namespace selvor::storage {

// Files of a linked collection changed (none: anything may have changed); its reload runs
// 250 ms after the last change, once no save is on its way.
void note_linked_changes(SelvorApp &app, const std::string &collection_id,
                         const std::vector<std::filesystem::path> &files);
// Runs the reloads that are due; those of files this program wrote itself are dropped.
// Whether a collection was read again.
bool drain_linked_reloads(SelvorApp &app);

// Reads the collection back from its folder into the library; true when the reading failed.
// `notice` receives what the read has to tell of files read otherwise than they are written.
bool reload_linked_collection(SelvorApp &app, const std::string &collection_id,
                              std::optional<std::string> *notice = nullptr);
// After an outside change: each tab showing a request that changed follows the disk, or raises
// a conflict of its own when it holds unsaved edits of it.
void reload_linked_from_disk(SelvorApp &app, const std::string &collection_id);
// "Reload from Disk" of a linked collection's menu: reads it back whatever changed; a folder that
// does not read marks it unreachable and says why.
void reload_collection_from_disk(SelvorApp &app, const std::string &collection_id);

// The conflict the "Changed on disk" dialog asks about: the active tab's; none while it has
// none. Another tab's waits until that tab is in front.
const DiskConflict *shown_disk_conflict(const SelvorApp &app);
// Shows the dialog for the tab now in front, and drops the questions of closed tabs.
void follow_active_tab_conflict(SelvorApp &app);
// The three answers of the dialog, each for the conflict it shows.
void reload_request_from_disk(SelvorApp &app);
void save_local_edits_to_disk(SelvorApp &app);
void dismiss_disk_conflict(SelvorApp &app);
// Takes back what an unreadable folder marked on the collection: the name's suffix and the
// placeholder flag.
void clear_unreachable_mark(LibraryCollection &c);
// Drops the conflicts of a collection that is unlinked or deleted.
void forget_disk_conflicts(SelvorApp &app, const std::string &collection_id);

} // namespace selvor::storage
