#pragma once

#include "core/profile_tree.h"
#include "core/storage/tree_read/secret_overlays.h"
#include "core/storage/tree_read/stored_files.h"
#include "domain/documents/profile.h"

#include <optional>
#include <string>
#include <vector>

namespace selvor::storage {

// Files and folders a read found broken: the next save sets the files aside before it
// replaces them and leaves the folders as they are.
struct UnreadPaths {
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
};

// One workspace into `tree`: environments, globals, history and favorites, and when asked its
// collections (managed and linked). Replaces those parts, never merges. Gives the overlays it
// read, for the session's tabs.
SecretOverlayMaps load_workspace_tree(const fs::path &root, const std::string &workspace_id,
                                      bool with_collections, ProfileTree &tree,
                                      LoadFailures &failures, UnreadPaths &unread);

// A workspace.json, its header not checked.
std::optional<WorkspaceDocument> read_workspace_document(const fs::path &path,
                                                         LoadFailures &failures);
std::vector<LinkedCollection> read_linked_collections(const fs::path &workspace_folder,
                                                      LoadFailures &failures);
// Stands for a linked folder that could not be read.
LibraryCollection linked_collection_label(const LinkedCollection &link);
// One linked folder read whole, secrets restored; none (and a failure) when it does not read.
std::optional<LibraryCollection> load_linked_collection(const LinkedCollection &link,
                                                        const SecretOverlayMaps &overlays,
                                                        LoadFailures &failures);
// One collection per link, in link order, secrets restored; a folder that does not read is
// a failure (with the link's path as written) and its placeholder.
std::vector<LibraryCollection> linked_folder_collections(const std::vector<LinkedCollection> &links,
                                                         const SecretOverlayMaps &overlays,
                                                         LoadFailures &failures);
// The same over the workspace's linked_collections list.
std::vector<LibraryCollection> load_linked_collections(const fs::path &workspace_folder,
                                                       const SecretOverlayMaps &overlays,
                                                       LoadFailures &failures);
// Environment ids become "<collection id>/<id>"; the collection takes the id and folder.
// Appends the linked collections to the profile's own. A collection whose move out of the
// profile did not finish is in both: the profile's copy, deleted only once every file of the
// new folder was written, is the whole one, and the move runs again; what the read of the
// unfinished folder found wrong is dropped with it.
void add_linked_collections(std::vector<LibraryCollection> &collections,
                            std::vector<LibraryCollection> linked, LoadFailures &failures);

void assign_collection_id(LibraryCollection &collection, const std::string &id,
                          const std::string &linked_path);
// Secret variable values back into the collection's, its environments' and folders' rows.
void restore_collection_secrets(LibraryCollection &collection, const FieldTextMap &environments);
// Each collection's selected environment from the map, only where it still exists.
void restore_collection_environments(std::vector<LibraryCollection> &collections,
                                     const TextMap &choices);

// Both lists sorted by (order, id), managed and linked mixed.
void sort_library(std::vector<LibraryCollection> &collections);

} // namespace selvor::storage
