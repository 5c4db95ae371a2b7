#pragma once

#include "domain/records/library_collection.h"
#include "domain/records/library_tree.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::testing {

// The first request of the collection with the name, depth first; a test without it stops.
inline RequestItem &request_named(LibraryCollection &c, std::string_view name) {
  std::vector<RequestItem *> all;
  collect_tree_requests(c.items, all);
  for (RequestItem *r : all)
    if (r->name == name)
      return *r;
  throw std::runtime_error("no request " + std::string(name));
}

} // namespace selvor::testing
