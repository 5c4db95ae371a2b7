/*
 * Merges history, favorites and collections separately, each against its own list in the base, and
 * gives the result the later of the two update times.
 */
#include "domain/sync/synced_profile.h"

#include "domain/sync/collection_merge.h"
#include "domain/sync/item_merge.h"

#include <algorithm>

namespace selvor {

SyncedProfile merge_synced_profiles(SyncedProfile local, SyncedProfile pulled,
                                    const SyncedProfile &base) {
  SyncedProfile merged;
  merged.history =
      merge_item_lists(std::move(local.history), std::move(pulled.history), base.history);
  // Restores the newest-first order that `history` promises; items saved in the same millisecond
  // keep the order the merge gave them.
  std::stable_sort(
      merged.history.begin(), merged.history.end(),
      [](const RequestItem &a, const RequestItem &b) { return a.saved_at_ms > b.saved_at_ms; });
  merged.favorites =
      merge_item_lists(std::move(local.favorites), std::move(pulled.favorites), base.favorites);
  merged.collections =
      merge_collection_lists(local.collections, pulled.collections, base.collections);
  merged.updated_at = std::max(local.updated_at, pulled.updated_at);
  merged.version = 1;
  return merged;
}

} // namespace selvor
