#include "scrivel/types/reference_cells.h"

#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <unordered_map>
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
  cell.registry = r;
  cell.next_in_registry = r->head_;
  if (r->head_)
    r->head_->prev_in_registry = &cell;
  r->head_ = &cell;
  ++r->count_;
}

void unregister_reference(SharedCell &cell) noexcept {
  ReferenceRegistry *r = cell.registry;
  if (!r)
    return;
  std::lock_guard hold(r->lock_);
  if (cell.prev_in_registry)
    cell.prev_in_registry->next_in_registry = cell.next_in_registry;
  else
    r->head_ = cell.next_in_registry;
  if (cell.next_in_registry)
    cell.next_in_registry->prev_in_registry = cell.prev_in_registry;
  cell.registry = nullptr;
  cell.prev_in_registry = cell.next_in_registry = nullptr;
  --r->count_;
}

std::size_t ReferenceRegistry::size() const {
  std::lock_guard hold(lock_);
  return count_;
}

// Trial deletion: a cell whose holders are all cells of the registry, and that no cell held
// from outside reaches, is part of garbage cycles; its value is dropped, which frees them.
void ReferenceRegistry::collect_cycles() noexcept {
  std::vector<SharedCell *> garbage;
  try {
    std::lock_guard hold(lock_);
    std::unordered_map<SharedCell *, std::int64_t> outside;
    outside.reserve(count_);
    for (SharedCell *c = head_; c; c = c->next_in_registry)
      outside[c] = static_cast<std::int64_t>(c->rc);
    for (SharedCell *c = head_; c; c = c->next_in_registry)
      each_held_reference(c->value, [&](SharedCell *held) {
        if (auto it = outside.find(held); it != outside.end())
          --it->second;
      });
    std::vector<SharedCell *> work;
    std::unordered_map<SharedCell *, bool> live;
    for (const auto &[cell, n] : outside)
      if (n > 0 || cell->borrow != 0) {
        live[cell] = true;
        work.push_back(cell);
      }
    while (!work.empty()) {
      SharedCell *c = work.back();
      work.pop_back();
      each_held_reference(c->value, [&](SharedCell *held) {
        if (outside.contains(held) && live.emplace(held, true).second)
          work.push_back(held);
      });
    }
    for (const auto &[cell, n] : outside)
      if (!live.contains(cell)) {
        ++cell->rc;
        garbage.push_back(cell);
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
  for (SharedCell *c = head_; c;) {
    SharedCell *next = c->next_in_registry;
    c->registry = nullptr;
    c->prev_in_registry = c->next_in_registry = nullptr;
    c = next;
  }
  head_ = nullptr;
  count_ = 0;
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
