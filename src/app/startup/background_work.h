#pragma once

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "features/sync/git_sync_services.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace selvor {

// Everything the first frame does not need, started once while the window is built: the
// collection loads, the playground, the theme rebuild, the update check and the sync loops.
void start_background_work(gui::App &app, const gui::Entity<SelvorApp> &entity,
                           const std::filesystem::path &data_folder);

// Asks once, off the main thread, whether git and the GitHub tool run, so that their first use
// finds the answer ready. The start asks after its first frame: each probe starts a program.
void warm_up_tool_probes(gui::App &app, const std::shared_ptr<GitSyncServices> &sync);

// Ascending order number, then id byte by byte; stable.
void sort_collections(std::vector<LibraryCollection> &collections);

// The headers of the active workspace's collections from their root files, then the linked
// folders' headers. Problems of this pass are dropped; the full load reports them.
std::vector<LibraryCollection> load_collection_headers(CollectionStorageServices &storage,
                                                       const std::filesystem::path &data_folder,
                                                       const std::string &workspace_id);

struct LoadedCollections {
  std::vector<LibraryCollection> collections;
  LoadProblems problems;
};
LoadedCollections load_all_collections(CollectionStorageServices &storage,
                                       const std::filesystem::path &data_folder,
                                       const std::string &workspace_id);

// The headers go in front of what the library holds while the collections are still loading.
void install_collection_headers(SelvorApp &app, std::vector<LibraryCollection> headers);

// Puts the full load into the library and re-derives what depends on it.
void install_loaded_collections(SelvorApp &app, std::vector<LibraryCollection> collections,
                                const LoadProblems &problems);

// Adds the starter collection once, the first time it can be built.
void seed_playground_collection(SelvorApp &app);

// Keeps "__favorites__" and the ids of library collections and of folders inside them.
void prune_expanded_ids(SelvorApp &app);

} // namespace selvor
