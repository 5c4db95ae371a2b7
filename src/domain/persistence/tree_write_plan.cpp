/*
 * Keeps a path's planned write and planned delete exclusive, by clearing its other marks first.
 */
#include "domain/persistence/tree_write_plan.h"

#include <algorithm>

namespace selvor::persistence {

void TreeWritePlan::write(std::filesystem::path path, std::string content) {
  std::erase(deletes, path);
  unchanged.erase(path);
  writes.insert_or_assign(std::move(path), std::move(content));
}

void TreeWritePlan::remove(std::filesystem::path path) {
  writes.erase(path);
  unchanged.erase(path);
  render_keys.erase(path);
  save_times.erase(path);
  // The linear search keeps a path removed twice from being listed twice.
  if (std::find(deletes.begin(), deletes.end(), path) == deletes.end())
    deletes.push_back(std::move(path));
}

} // namespace selvor::persistence
