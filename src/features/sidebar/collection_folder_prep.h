#pragma once

#include "base/error.h"
#include "domain/persistence/load_failure.h"
#include "domain/records/library_collection.h"
#include "features/sidebar/sidebar_rows.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {

struct OpenCollectionSummary {
  std::size_t opened = 0;
  std::size_t already_open = 0;
  std::size_t failed = 0;
};

// The last plain component of the path, or the whole path when it has none.
std::string folder_display_name(const std::filesystem::path &path);

// The minimal manifest for a folder opened as a collection.
std::string minimal_manifest_text(const std::string &name);

// Gives the collection its id, rebuilds its environment ids from it and links it to `folder`.
void assign_collection_id(LibraryCollection &collection, const std::string &id,
                          const std::string &folder);

// Makes sure the folder has a manifest and reads it as one linked collection with a fresh id.
// Touches only the file system, so it may run on any thread. The files it had to leave out go
// to `unreadable` with paths relative to the folder.
std::expected<LibraryCollection, Error>
prepare_collection_folder(const std::filesystem::path &folder,
                          std::vector<UnreadableFile> *unreadable = nullptr,
                          std::vector<std::string> *notices = nullptr);

// Appends the collection unless one linked to the same folder is open; true when it was.
// The files left out of it are listed under it in the sidebar.
bool insert_opened_collection(SelvorApp &app, LibraryCollection collection,
                              std::vector<UnreadableFile> unreadable = {});

// The load failures of files inside linked collection folders, listed under their collections.
void note_unreadable_files(SelvorApp &app, const persistence::LoadFailures &failures);

// The notices among them (files read otherwise than written), as an open tells them: the
// first one's path inside its collection folder and why, and how many more; none without.
std::optional<std::string> load_notices_message(const SelvorApp &app,
                                                const persistence::LoadFailures &failures);

// Tells the notices among the failures on the status line after what it says now when that is
// a load failure (else in its place), and keeps them, so that each goes once its file agrees.
void tell_load_notices(SelvorApp &app, const persistence::LoadFailures &failures);
// A collection read again: its told notices that the read no longer finds go.
void note_notices_reread(SelvorApp &app, const std::string &collection_id,
                         const persistence::LoadFailures &failures);
// Told notices whose request was saved since go; the status line says what is left of them.
void withdraw_agreed_notices(SelvorApp &app);

// Keeps the list of a collection's unreadable files; an empty list clears it.
void set_unreadable_files(SelvorApp &app, const std::string &collection_id,
                          std::vector<UnreadableFile> files);

// Opens the folders in order and gives the summary for the status line.
std::string open_collection_paths(SelvorApp &app, const std::vector<std::filesystem::path> &paths);

// After collections were added: the watcher learns the new folders and the library is saved.
void link_and_save(SelvorApp &app);

std::string open_summary_message(const OpenCollectionSummary &summary);

} // namespace selvor::sidebar
