#pragma once

#include "core/profile_tree.h"
#include "core/storage/tree_read/workspace_reader.h"

namespace selvor::storage {

struct LoadedProfile {
  ProfileTree tree;
  UnreadPaths unread;
};

// The start-up read of the data folder: manifest, settings, window layout, workspaces, the
// machine's session pointer, then the chosen workspace's data and session; its collections are
// left for later. Never fails: what does not read is a failure and its default.
LoadedProfile load_profile_tree(const fs::path &root, LoadFailures &failures);

// The session of one workspace with its tabs' secrets back; none when missing or refused.
void read_session_document(const fs::path &root, const std::string &workspace_id,
                           const SecretOverlayMaps &overlays, ProfileTree &tree,
                           LoadFailures &failures, UnreadPaths &unread);

// The active tab and environment kept only when they still name something.
void validate_session_choices(ProfileTree &tree);

} // namespace selvor::storage
