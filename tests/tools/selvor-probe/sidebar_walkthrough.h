#pragma once

#include "base/error.h"
#include "support/process.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace probe {

// A copy of a folder inside a temporary folder, removed with it.
struct FolderCopy {
  std::unique_ptr<support::TempDir> temp;
  std::filesystem::path path;
};

// A copy of `dir`, since opening writes into the folder.
std::expected<FolderCopy, selvor::Error> copy_to_temporary_folder(const std::string &dir);

// The open flow on `folder` run to its end on this thread, every found collection chosen.
void open_folder_with_every_candidate(selvor::SelvorApp &app, const std::filesystem::path &folder,
                                      bool expand_all);

// One line per row of the Collections list: kind, depth, key in hex, label.
std::vector<std::string> sidebar_row_lines(const selvor::SelvorApp &app);

} // namespace probe
