#pragma once

#include "gui/core/entity.h"
#include "gui/exec/task.h"
#include "gui/keymap/keymap.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gui {

class Platform;
class Window;
class ForegroundExecutor;
class BackgroundExecutor;
class TextSystem;
class AssetSource;
struct WindowOptions;
struct AnyView;
using WindowId = uint64_t;

// The object store and the application's services. Main thread only.
class App {
public:
  explicit App(Platform &platform);
  ~App();
  App(const App &) = delete;
  App &operator=(const App &) = delete;

  Platform &platform() { return platform_; }
  ForegroundExecutor &foreground();
  BackgroundExecutor &background();
  TextSystem &text_system();

  template <class T, class... A> Entity<T> create(A &&...args) {
    auto slot = std::make_shared<detail::EntitySlot<T>>(std::forward<A>(args)...);
    slot->id = ++next_entity_id_;
    slot->app = this;
    live_.insert(slot->id);
    return Entity<T>(std::move(slot));
  }
  bool alive(EntityId id) const { return live_.contains(id); }

  // Runs `fn()` on every notify of `observed` until it answers drop or the subscription ends.
  Subscription observe_id(EntityId observed, std::function<Keep()> fn);
  // Runs `fn(event)` on every event of type `type` emitted by `emitter`.
  Subscription subscribe_id(EntityId emitter, std::type_index type,
                            std::function<Keep(const void *)> fn);
  // Runs once when the entity is released.
  void on_release(EntityId id, std::function<void()> fn);

  void notify(EntityId id);
  template <class E> void emit(EntityId emitter, E event) {
    auto holder = std::make_shared<E>(std::move(event));
    queue_effect([this, emitter, holder] { deliver(emitter, typeid(E), holder.get()); });
  }
  // Runs `fn` after the current update (at once when none runs).
  void defer(std::function<void()> fn) { queue_effect(std::move(fn)); }

  // Windows.
  std::expected<WindowId, Error> open_window(const WindowOptions &options,
                                             std::function<AnyView(Window &)> build_root);
  std::expected<Window *, Error> window(WindowId id);
  std::vector<WindowId> windows() const;
  void close_window(WindowId id);
  Subscription on_window_closed(std::function<void(WindowId)> fn);

  // Lifecycle. Quit runs the quit hooks and awaits their tasks for at most `limit`.
  void on_quit(std::function<Task<void>()> hook);
  Subscription on_restart(std::function<void()> fn);
  void set_restart_path(std::string path) { restart_path_ = std::move(path); }
  void quit(std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
  void restart();
  bool quitting() const { return quitting_; }

  // Key bindings of every window, replaced in one step.
  const Keymap &keymap() const { return keymap_; }
  void replace_keymap(std::vector<KeyBinding> bindings);
  Subscription on_keymap_changed(std::function<void()> fn);

  // Frame dependency tracking: reads during a window's render are recorded here.
  std::unordered_set<EntityId> *swap_read_log(std::unordered_set<EntityId> *log) {
    return std::exchange(read_log_, log);
  }

  // Internal hooks for handles.
  void record_read(EntityId id) {
    if (read_log_)
      read_log_->insert(id);
  }
  void begin_lease() { ++lease_depth_; }
  void end_lease();
  void entity_released(EntityId id);

private:
  struct Callback {
    std::function<Keep()> on_notify;
    std::type_index type = typeid(void);
    std::function<Keep(const void *)> on_event;
    bool dead = false;
  };
  void queue_effect(std::function<void()> fn);
  void flush_effects();
  void deliver(EntityId emitter, std::type_index type, const void *event);
  void run_notify(EntityId id);
  Task<void> run_quit(std::chrono::milliseconds limit);

  Platform &platform_;
  EntityId next_entity_id_ = 0;
  std::unordered_set<EntityId> live_;
  std::unordered_map<EntityId, std::vector<std::shared_ptr<Callback>>> observers_;
  std::unordered_map<EntityId, std::vector<std::shared_ptr<Callback>>> subscribers_;
  std::unordered_map<EntityId, std::vector<std::function<void()>>> release_;
  std::vector<std::function<void()>> effects_;
  bool flushing_ = false;
  int lease_depth_ = 0;
  std::unordered_set<EntityId> *read_log_ = nullptr;

  std::map<WindowId, std::unique_ptr<Window>> windows_;
  WindowId next_window_id_ = 0;
  std::vector<std::shared_ptr<std::function<void(WindowId)>>> window_closed_;
  std::vector<std::function<Task<void>()>> quit_hooks_;
  std::vector<std::shared_ptr<std::function<void()>>> restart_observers_;
  std::string restart_path_;
  Keymap keymap_;
  std::vector<std::shared_ptr<std::function<void()>>> keymap_observers_;
  bool quitting_ = false;
  bool destroying_ = false;
};

// Given to `update`: the leased entity's link back to the app.
template <class T> class Context {
public:
  Context(App &app, WeakEntity<T> self, EntityId id) : app_(app), self_(std::move(self)), id_(id) {}
  App &app() { return app_; }
  EntityId entity_id() const { return id_; }
  WeakEntity<T> weak_self() const { return self_; }

  void notify() { app_.notify(id_); }
  template <class E> void emit(E event) { app_.emit(id_, std::move(event)); }

  // `fn(T&, Context<T>&)` on each notify of `other`, while this entity lives; `fn` may
  // return Keep::drop to end the observation.
  template <class U, class F> Subscription observe(const Entity<U> &other, F fn) {
    return app_.observe_id(other.id(), [self = self_, fn = std::move(fn)]() mutable {
      return call_on(self, [&](T &t, Context<T> &cx) { return invoke_keep(fn, t, cx); });
    });
  }
  // `fn(T&, const E&, Context<T>&)` on each event E of `other`, while this entity lives.
  template <class E, class U, class F> Subscription subscribe(const Entity<U> &other, F fn) {
    return app_.subscribe_id(
        other.id(), typeid(E), [self = self_, fn = std::move(fn)](const void *e) mutable {
          const E &event = *static_cast<const E *>(e);
          return call_on(self, [&](T &t, Context<T> &cx) { return invoke_keep(fn, t, event, cx); });
        });
  }

private:
  template <class F, class... A> static Keep invoke_keep(F &f, A &&...a) {
    if constexpr (std::is_same_v<std::invoke_result_t<F &, A...>, Keep>) {
      return f(std::forward<A>(a)...);
    } else {
      f(std::forward<A>(a)...);
      return Keep::yes;
    }
  }
  template <class F> static Keep call_on(const WeakEntity<T> &self, F &&f) {
    auto r = self.update(std::forward<F>(f));
    // A released observer drops itself; a busy one skips this notification.
    if (!r)
      return self.alive() ? Keep::yes : Keep::drop;
    return *r;
  }

  App &app_;
  WeakEntity<T> self_;
  EntityId id_;
};

template <class T>
template <class F>
auto Entity<T>::update(F &&fn) const
    -> std::expected<std::invoke_result_t<F, T &, Context<T> &>, Error> {
  using R = std::invoke_result_t<F, T &, Context<T> &>;
  if (slot_->leased)
    return std::unexpected(entity_leased());
  auto keep = slot_; // the entity survives its own update even if the caller drops its handle
  slot_->leased = true;
  detail::begin_lease(slot_->app);
  Context<T> cx(*slot_->app, WeakEntity<T>(keep), keep->id);
  auto finish = [&] {
    keep->leased = false;
    detail::end_lease(keep->app);
  };
  if constexpr (std::is_void_v<R>) {
    fn(keep->value, cx);
    finish();
    return {};
  } else {
    R r = fn(keep->value, cx);
    finish();
    return r;
  }
}

} // namespace gui
