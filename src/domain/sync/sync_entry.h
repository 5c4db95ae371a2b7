#pragma once

#include "domain/sync/setting_previews.h"
#include "domain/sync/sync_changes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor::sync {

enum class EntryChange : std::uint8_t { added, changed, removed };

// One pending change of a push, as the sync views list it.
struct SyncEntry {
  // For "settings.json" only: the settings that differ, local beside the branch's.
  std::vector<SettingDifference> details;
  std::optional<std::string> id;
  std::optional<std::string> label;
  // The collection an environment of a collection folder belongs to.
  std::optional<std::string> collection;
  SyncCategory category_kind = SyncCategory::other_file;
  std::string category;
  EntryChange change = EntryChange::added;
  bool operator==(const SyncEntry &) const = default;
};

} // namespace selvor::sync
