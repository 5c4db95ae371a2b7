#pragma once

#include "base/error.h"
#include "domain/sync/synced_profile.h"

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace selvor::sync {

// A folder in the layout of a workspace branch read back into profile data; none when it holds
// no profile manifest. Environment files are left to the pull, which holds the key.
std::expected<std::optional<SyncedProfile>, Error>
read_synced_tree(const std::filesystem::path &folder);

// Every folder and request of a tree by id; the first entry met keeps an id met twice.
using RequestTreeIndex = std::map<std::string, const CollectionNode *, std::less<>>;
void index_request_tree(const std::vector<CollectionNode> &nodes, RequestTreeIndex &index);

} // namespace selvor::sync
