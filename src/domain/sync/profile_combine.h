#pragma once

#include "domain/sync/synced_profile.h"

#include <functional>
#include <string>

namespace selvor {

// The request without what is secret or tied to this machine: secret header values, absolute
// file paths, the proxy's credentials, the auth secrets and the OAuth 2.0 token.
void strip_machine_values(RequestState &request);
std::string shared_full_fingerprint(const RequestItem &item);
std::string shared_kv_fingerprint(const RequestItem &item);

using ItemFingerprint = std::function<std::string(const RequestItem &)>;

// Without a base nothing tells which side changed what, so nothing is removed: the same
// request on both sides (by shareable content) keeps the newer version, ties to this machine.
std::vector<RequestItem> combine_item_lists(std::vector<RequestItem> current,
                                            std::vector<RequestItem> incoming,
                                            const ItemFingerprint &fingerprint, bool sort);
std::vector<CollectionNode> combine_request_trees(std::vector<CollectionNode> current,
                                                  std::vector<CollectionNode> incoming);
SyncedProfile combine_synced_profiles(SyncedProfile current, SyncedProfile incoming);

} // namespace selvor
