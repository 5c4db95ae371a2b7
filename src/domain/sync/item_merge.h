#pragma once

#include "domain/records/library_collection.h"

#include <string_view>
#include <vector>

namespace selvor {

// Header names whose values this machine keeps to itself (trimmed, ASCII case ignored).
bool is_secret_header_name(std::string_view name);

bool request_item_eq(const RequestItem &a, const RequestItem &b);

// The pulled item with its empty machine-only values (auth secrets, secret header values, the
// OAuth 2.0 token, the last response) taken from this machine's version.
RequestItem fill_from_local_item(RequestItem pulled, const RequestItem &local);

// One item on both sides: this machine's unless only the other changed it; between two edits
// the later time stamp, ties to this machine.
RequestItem merge_item(RequestItem local, RequestItem pulled, const RequestItem *base);

// A list merged by id against the base: deletions on either side hold unless the other side
// changed the item; this machine's items in its order, then the other machine's new ones.
std::vector<RequestItem> merge_item_lists(std::vector<RequestItem> local,
                                          std::vector<RequestItem> pulled,
                                          const std::vector<RequestItem> &base);

} // namespace selvor
