#pragma once

#include "domain/records/library_collection.h"

#include <cstdint>
#include <vector>

namespace selvor {

// History, favorites and collections as a folder of the sync layout holds them: the pulled
// commit, the base or this machine's snapshot, and every merge of them.
struct SyncedProfile {
  std::vector<RequestItem> history; // newest first
  std::vector<RequestItem> favorites;
  std::vector<LibraryCollection> collections;
  std::uint64_t updated_at = 0; // ms
  std::uint32_t version = 1;
  bool operator==(const SyncedProfile &) const = default;
};

// The three-way merge of this machine's data, the pulled data and the last synced base.
SyncedProfile merge_synced_profiles(SyncedProfile local, SyncedProfile pulled,
                                    const SyncedProfile &base);

} // namespace selvor
