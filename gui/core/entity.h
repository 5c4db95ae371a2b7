#pragma once

#include "base/try.h"
#include "gui/core/error.h"
#include "gui/core/subscription.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

namespace gui {

class App;
using EntityId = uint64_t;

template <class T> class Entity;
template <class T> class WeakEntity;
template <class T> class Context;

namespace detail {

struct EntitySlotBase {
  EntityId id = 0;
  App *app = nullptr;
  bool leased = false;
  virtual ~EntitySlotBase();
};

template <class T> struct EntitySlot final : EntitySlotBase {
  template <class... A> explicit EntitySlot(A &&...a) : value(std::forward<A>(a)...) {}
  T value;
};

void record_read(App *app, EntityId id);
void begin_lease(App *app);
void end_lease(App *app);
void notify_entity(App *app, EntityId id);

} // namespace detail

inline Error entity_released() { return Error{"entity released"}; }
inline Error entity_leased() { return Error{"entity is already being updated"}; }

// A strong handle: keeps the entity alive.
template <class T> class Entity {
public:
  Entity() = default;
  EntityId id() const { return slot_ ? slot_->id : 0; }
  explicit operator bool() const { return slot_ != nullptr; }
  WeakEntity<T> downgrade() const { return WeakEntity<T>(slot_); }

  // Reads the entity; during a frame this makes the window depend on it.
  const T &read() const {
    detail::record_read(slot_->app, slot_->id);
    return slot_->value;
  }

  // Exclusive access for the duration of `fn(T&, Context<T>&)`. A nested update of the same
  // entity is refused. Notifications and events raised inside run once the outermost update
  // ends.
  template <class F>
  auto update(F &&fn) const -> std::expected<std::invoke_result_t<F, T &, Context<T> &>, Error>;

  void notify() const { detail::notify_entity(slot_->app, slot_->id); }
  App &app() const { return *slot_->app; }

  friend bool operator==(const Entity &a, const Entity &b) { return a.slot_ == b.slot_; }

private:
  friend class App;
  friend class WeakEntity<T>;
  explicit Entity(std::shared_ptr<detail::EntitySlot<T>> s) : slot_(std::move(s)) {}
  std::shared_ptr<detail::EntitySlot<T>> slot_;
};

// A weak handle: upgrades while the entity lives, then fails with "entity released".
template <class T> class WeakEntity {
public:
  WeakEntity() = default;
  explicit WeakEntity(const std::shared_ptr<detail::EntitySlot<T>> &s) : slot_(s) {}
  std::expected<Entity<T>, Error> upgrade() const {
    if (auto s = slot_.lock())
      return Entity<T>(std::move(s));
    return std::unexpected(entity_released());
  }
  bool alive() const { return !slot_.expired(); }
  template <class F> auto update(F &&fn) const -> decltype(std::declval<Entity<T>>().update(fn)) {
    auto e = SELVOR_TRY(upgrade());
    return e.update(std::forward<F>(fn));
  }

private:
  std::weak_ptr<detail::EntitySlot<T>> slot_;
};

} // namespace gui
