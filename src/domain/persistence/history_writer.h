#pragma once

#include "domain/persistence/overlay_accumulators.h"
#include "domain/persistence/profile_tree_snapshot.h"
#include "domain/persistence/tree_write_plan.h"

#include <set>
#include <string>
#include <vector>

namespace selvor::persistence {

// One request file per history entry (history/<YYYY>/<MM>/) and per favorite (favorites/),
// their secrets into the overlays, and the stored responses they refer to: the ids go into
// `kept_responses`, new documents and body files into the plan.
void write_history_and_favorites(TreeWritePlan &plan, const std::filesystem::path &root,
                                 const std::filesystem::path &workspace_folder,
                                 const std::string &workspace_id,
                                 const ProfileTreeSnapshot &snapshot, OverlayAccumulators &overlays,
                                 std::set<std::string> &kept_responses);

// The first Content-Type's value up to ";", trimmed; "text/plain" when there is none or that
// part is empty.
std::string stored_media_type(const std::vector<HeaderPair> &headers);

// "YYYY/MM" of a time in milliseconds since the Unix epoch, in UTC.
std::string history_month_folder(std::uint64_t unix_ms);

} // namespace selvor::persistence
