#pragma once

#include "scrivel/types/dynamic.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace scrivel {

// The reference cells made while it is current on a thread, so that cycles among them can be
// freed: a count of holders alone never frees an object that holds itself.
class ReferenceRegistry {
public:
  ReferenceRegistry() = default;
  ReferenceRegistry(const ReferenceRegistry &) = delete;
  ReferenceRegistry &operator=(const ReferenceRegistry &) = delete;
  // Frees the cycles, then lets go of the cells still held elsewhere.
  ~ReferenceRegistry();

  // Empties the cells that no value outside the registry's cells reaches.
  void collect_cycles() noexcept;
  std::size_t size() const;

private:
  friend void register_reference(SharedCell &cell);
  friend void unregister_reference(SharedCell &cell) noexcept;
  mutable std::mutex lock_;
  // Each cell keeps its place here (registry_slot), so that leaving is a swap with the last.
  std::vector<SharedCell *> cells_;
};

// Makes a registry current on this thread for its lifetime.
class ReferenceRegistryScope {
public:
  explicit ReferenceRegistryScope(ReferenceRegistry &registry) noexcept;
  ~ReferenceRegistryScope();
  ReferenceRegistryScope(const ReferenceRegistryScope &) = delete;
  ReferenceRegistryScope &operator=(const ReferenceRegistryScope &) = delete;

private:
  ReferenceRegistry *saved_;
};

// A new reference cell joins the thread's current registry, if there is one.
void register_reference(SharedCell &cell);
void unregister_reference(SharedCell &cell) noexcept;

// Plain arrays and maps, nested ones included, become reference cells; a reference cell stays
// as it is (what it holds was adopted when it was made) and any other shared cell gives a copy
// of its value first.
void adopt_references(Dynamic &v);

} // namespace scrivel
