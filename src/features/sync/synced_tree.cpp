#include "features/sync/synced_tree.h"

#include "core/storage/tree_read/collection_scan.h"
#include "core/storage/tree_read/collection_tree.h"
#include "core/storage/tree_read/request_snapshots.h"
#include "core/storage/tree_read/stored_files.h"
#include "domain/documents/profile.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

std::unexpected<Error> corrupt(std::string_view text) {
  return std::unexpected<Error>(fmt::format("Corrupt synced profile: {}", text));
}

std::uint64_t newest(const std::vector<RequestItem> &items) {
  std::uint64_t out = 0;
  for (const auto &item : items)
    out = std::max(out, item.saved_at_ms);
  return out;
}

void sort_newest_first(std::vector<RequestItem> &items) {
  std::stable_sort(items.begin(), items.end(), [](const RequestItem &a, const RequestItem &b) {
    return a.saved_at_ms > b.saved_at_ms;
  });
}

// The scan's readers, stopped at their first failure by the caller. A folder whose name is
// blank is "Folder" here too: read as written it would differ from the same file as the scan
// reads it into the profile, a change nobody made.
std::optional<LibraryCollection> read_collection(const fs::path &folder,
                                                 storage::LoadFailures &failures) {
  auto file = storage::read_collection_file_if_present(folder / "opencollection.yml", failures);
  if (!file)
    return std::nullopt;
  LibraryCollection c = storage::collection_header(*file, {});
  std::error_code ec;
  // A collection without requests has no ".selvor" on the branch (git keeps no empty folder);
  // the collection folder is read then: its own file and its environments folder, which has no
  // folder.yml, give no node.
  const fs::path tree =
      fs::is_directory(fs::symlink_status(folder / ".selvor", ec)) ? folder / ".selvor" : folder;
  std::vector<storage::TreeFile> files;
  auto entries = storage::walk_collection_tree(tree, files, failures);
  std::vector<storage::ParsedTreeFile> parsed;
  parsed.reserve(files.size());
  for (const auto &f : files)
    parsed.push_back(storage::parse_tree_file(f, {}, {}));
  c.items = storage::build_collection_tree(entries, files, parsed, failures);
  return c;
}

} // namespace

std::expected<std::optional<SyncedProfile>, Error>
read_synced_tree(const std::filesystem::path &folder) {
  std::error_code ec;
  if (fs::symlink_status(folder / "selvor.json", ec).type() != fs::file_type::regular)
    return std::nullopt;
  storage::LoadFailures failures;
  auto manifest = storage::read_stored_text(folder / "selvor.json", failures);
  if (!manifest)
    return corrupt(failures.empty() ? "selvor.json could not be read" : failures.front().error);
  if (auto parsed = parse_profile_manifest(*manifest); !parsed)
    return corrupt(parsed.error().text());

  SyncedProfile out;
  out.history =
      storage::load_request_snapshots(folder / "history", "history", "", {}, {}, failures);
  out.favorites =
      storage::load_request_snapshots(folder / "favorites", "favorite", "", {}, {}, failures);
  if (fs::symlink_status(folder / "collections", ec).type() == fs::file_type::directory)
    for (const fs::path &sub : storage::list_subfolders(folder / "collections", failures))
      if (auto c = read_collection(sub, failures))
        out.collections.push_back(std::move(*c));
  if (!failures.empty())
    return corrupt(failures.front().error);
  sort_newest_first(out.history);
  sort_newest_first(out.favorites);
  out.updated_at = std::max(newest(out.history), newest(out.favorites));
  out.version = 1;
  std::stable_sort(
      out.collections.begin(), out.collections.end(),
      [](const LibraryCollection &a, const LibraryCollection &b) { return a.id < b.id; });
  return out;
}

void index_request_tree(const std::vector<CollectionNode> &nodes, RequestTreeIndex &index) {
  for (const auto &node : nodes) {
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      index.try_emplace(folder->id, &node);
      index_request_tree(folder->children, index);
    } else {
      index.try_emplace(std::get<RequestItem>(node).id, &node);
    }
  }
}

} // namespace selvor::sync
