#include "scrivel/types/reference_cells.h"

#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <vector>

namespace scrivel {

namespace {

thread_local ReferenceRegistry *current_registry = nullptr;

// The reference cells a value holds directly: through plain arrays, maps and curried
// arguments, not into other cells (a variable's cell is held from outside the registry).
template <typename Visit> void each_held_reference(const Dynamic &root, Visit &&visit) {
  std::vector<const Dynamic *> work{&root};
  while (!work.empty()) {
    const Dynamic *d = work.back();
    work.pop_back();
    switch (d->kind()) {
    case Kind::array:
      for (const Dynamic &e : d->as_array())
        work.push_back(&e);
      break;
    case Kind::map:
      for (const auto &e : d->as_map().entries_as_they_are())
        work.push_back(&e.value);
      break;
    case Kind::fn_ptr:
      for (const Dynamic &e : d->as_fn_ptr().curried)
        work.push_back(&e);
      break;
    case Kind::shared:
      if (d->as_shared().reference)
        visit(&d->as_shared());
      break;
    default:
      break;
    }
  }
}

} // namespace

void register_reference(SharedCell &cell) {
  ReferenceRegistry *r = current_registry;
  if (!r)
    return;
  std::lock_guard hold(r->lock_);
  cell.registry_slot = static_cast<std::uint32_t>(r->cells_.size());
  r->cells_.push_back(&cell);
  cell.registry = r;
}

void unregister_reference(SharedCell &cell) noexcept {
  ReferenceRegistry *r = cell.registry;
  if (!r)
    return;
  std::lock_guard hold(r->lock_);
  SharedCell *last = r->cells_.back();
  r->cells_[cell.registry_slot] = last;
  last->registry_slot = cell.registry_slot;
  r->cells_.pop_back();
  cell.registry = nullptr;
  cell.registry_slot = 0;
}

std::size_t ReferenceRegistry::size() const {
  std::lock_guard hold(lock_);
  return cells_.size();
}

// Trial deletion: a cell whose holders are all cells of the registry, and that no cell held
// from outside reaches, is part of garbage cycles; its value is dropped, which frees them.
// The counts sit at the cells' places, so a large document's cells need no table.
void ReferenceRegistry::collect_cycles() noexcept {
  std::vector<SharedCell *> garbage;
  try {
    std::lock_guard hold(lock_);
    auto ours = [this](const SharedCell *c) { return c->registry == this; };
    std::vector<std::int64_t> outside(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i)
      outside[i] = static_cast<std::int64_t>(cells_[i]->rc);
    for (SharedCell *c : cells_)
      each_held_reference(c->value, [&](SharedCell *held) {
        if (ours(held))
          --outside[held->registry_slot];
      });
    std::vector<SharedCell *> work;
    std::vector<bool> live(cells_.size());
    for (std::size_t i = 0; i < cells_.size(); ++i)
      if (outside[i] > 0 || cells_[i]->borrow != 0) {
        live[i] = true;
        work.push_back(cells_[i]);
      }
    while (!work.empty()) {
      SharedCell *c = work.back();
      work.pop_back();
      each_held_reference(c->value, [&](SharedCell *held) {
        if (ours(held) && !live[held->registry_slot]) {
          live[held->registry_slot] = true;
          work.push_back(held);
        }
      });
    }
    for (std::size_t i = 0; i < cells_.size(); ++i)
      if (!live[i]) {
        ++cells_[i]->rc;
        garbage.push_back(cells_[i]);
      }
  } catch (...) {
    // Out of memory while looking: the cycles stay, as they would without the collector.
  }
  // Held once more by the collector, every garbage cell outlives the dropping of the values.
  for (SharedCell *c : garbage) {
    Dynamic inner = std::move(c->value);
    (void)inner;
  }
  for (SharedCell *c : garbage)
    if (--c->rc == 0) {
      unregister_reference(*c);
      delete c;
    }
}

ReferenceRegistry::~ReferenceRegistry() {
  collect_cycles();
  std::lock_guard hold(lock_);
  for (SharedCell *c : cells_) {
    c->registry = nullptr;
    c->registry_slot = 0;
  }
  cells_.clear();
}

ReferenceRegistryScope::ReferenceRegistryScope(ReferenceRegistry &registry) noexcept
    : saved_(current_registry) {
  current_registry = &registry;
}

ReferenceRegistryScope::~ReferenceRegistryScope() { current_registry = saved_; }

void adopt_references(Dynamic &root) {
  std::vector<Dynamic *> work{&root};
  while (!work.empty()) {
    Dynamic *d = work.back();
    work.pop_back();
    if (d->is_shared()) {
      if (d->as_shared().reference)
        continue;
      const Dynamic *v = &d->as_shared().value;
      while (v->is_shared() && !v->as_shared().reference)
        v = &v->as_shared().value;
      *d = v->clone();
      if (d->is_shared())
        continue;
    }
    if (!d->is(Kind::array) && !d->is(Kind::map))
      continue;
    // The container moves into its cell without moving its elements, so the places pushed
    // below stay valid.
    *d = Dynamic::make_reference(std::move(*d));
    Dynamic &inner = d->as_shared().value;
    if (inner.is(Kind::array)) {
      for (Dynamic &e : inner.as_array())
        if (e.is(Kind::array) || e.is(Kind::map) || (e.is_shared() && !e.as_shared().reference))
          work.push_back(&e);
    } else {
      for (auto &e : inner.as_map().entries())
        if (e.value.is(Kind::array) || e.value.is(Kind::map) ||
            (e.value.is_shared() && !e.value.as_shared().reference))
          work.push_back(&e.value);
    }
  }
}

} // namespace scrivel
