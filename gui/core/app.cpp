#include "gui/core/app.h"

#include "base/try.h"

#include "gui/element/view.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"

#include <algorithm>

namespace gui {

namespace detail {

EntitySlotBase::~EntitySlotBase() {
  if (app)
    app->entity_released(id);
}
void record_read(App *app, EntityId id) {
  if (app)
    app->record_read(id);
}
void begin_lease(App *app) {
  if (app)
    app->begin_lease();
}
void end_lease(App *app) {
  if (app)
    app->end_lease();
}
void notify_entity(App *app, EntityId id) {
  if (app)
    app->notify(id);
}

} // namespace detail

App::App(Platform &platform) : platform_(platform) {}

App::~App() {
  destroying_ = true;
  // Windows hold the root views; closing them releases most entities while the app still
  // answers their release.
  auto windows = std::move(windows_);
  windows.clear();
  observers_.clear();
  subscribers_.clear();
  release_.clear();
  effects_.clear();
}

ForegroundExecutor &App::foreground() { return platform_.foreground(); }
BackgroundExecutor &App::background() { return platform_.background(); }
TextSystem &App::text_system() { return platform_.text_system(); }

namespace {
template <class Map> Subscription add_callback(Map &map, EntityId id, auto cb) {
  auto &list = map[id];
  list.push_back(cb);
  std::weak_ptr weak = cb;
  return Subscription([weak] {
    if (auto c = weak.lock())
      c->dead = true;
  });
}
} // namespace

Subscription App::observe_id(EntityId observed, std::function<Keep()> fn) {
  auto cb = std::make_shared<Callback>();
  cb->on_notify = std::move(fn);
  return add_callback(observers_, observed, cb);
}

Subscription App::subscribe_id(EntityId emitter, std::type_index type,
                               std::function<Keep(const void *)> fn) {
  auto cb = std::make_shared<Callback>();
  cb->type = type;
  cb->on_event = std::move(fn);
  return add_callback(subscribers_, emitter, cb);
}

void App::on_release(EntityId id, std::function<void()> fn) {
  if (live_.contains(id))
    release_[id].push_back(std::move(fn));
}

void App::end_lease() {
  if (--lease_depth_ == 0)
    flush_effects();
}

void App::queue_effect(std::function<void()> fn) {
  effects_.push_back(std::move(fn));
  if (lease_depth_ == 0)
    flush_effects();
}

void App::flush_effects() {
  if (flushing_)
    return;
  flushing_ = true;
  // Effects may queue more; run until none is left. An index survives the vector growing.
  for (size_t i = 0; i < effects_.size(); ++i) { // NOLINT(modernize-loop-convert)
    auto fn = std::move(effects_[i]);
    fn();
  }
  effects_.clear();
  flushing_ = false;
}

void App::notify(EntityId id) {
  queue_effect([this, id] { run_notify(id); });
}

void App::run_notify(EntityId id) {
  for (auto &[wid, w] : windows_)
    if (w->depends_on(id))
      w->refresh();
  auto it = observers_.find(id);
  if (it == observers_.end())
    return;
  auto list = it->second; // callbacks may observe more while running
  for (auto &cb : list)
    if (!cb->dead && cb->on_notify() == Keep::drop)
      cb->dead = true;
  auto &live = observers_[id];
  std::erase_if(live, [](auto &c) { return c->dead; });
  if (live.empty())
    observers_.erase(id);
}

void App::deliver(EntityId emitter, std::type_index type, const void *event) {
  auto it = subscribers_.find(emitter);
  if (it == subscribers_.end())
    return;
  auto list = it->second;
  for (auto &cb : list)
    if (!cb->dead && cb->type == type && cb->on_event(event) == Keep::drop)
      cb->dead = true;
  auto &live = subscribers_[emitter];
  std::erase_if(live, [](auto &c) { return c->dead; });
  if (live.empty())
    subscribers_.erase(emitter);
}

void App::entity_released(EntityId id) {
  live_.erase(id);
  if (destroying_)
    return;
  observers_.erase(id);
  subscribers_.erase(id);
  auto it = release_.find(id);
  if (it != release_.end()) {
    auto fns = std::move(it->second);
    release_.erase(it);
    for (auto &fn : fns)
      fn();
  }
}

// NOLINTBEGIN(performance-unnecessary-value-param): callers hand over a closure they made
std::expected<WindowId, Error> App::open_window(const WindowOptions &options,
                                                std::function<AnyView(Window &)> build_root) {
  auto pw = SELVOR_TRY(platform_.open_window(options));
  WindowId id = ++next_window_id_;
  auto window = std::make_unique<Window>(*this, id, std::move(pw), options);
  Window &w = *window;
  windows_.emplace(id, std::move(window));
  w.set_root(build_root(w));
  w.refresh();
  return id;
}
// NOLINTEND(performance-unnecessary-value-param)

std::expected<Window *, Error> App::window(WindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end())
    return std::unexpected(Error{"window not found"});
  return it->second.get();
}

std::vector<WindowId> App::windows() const {
  std::vector<WindowId> out;
  out.reserve(windows_.size());
  for (auto &[id, w] : windows_)
    out.push_back(id);
  return out;
}

void App::close_window(WindowId id) {
  auto it = windows_.find(id);
  if (it == windows_.end())
    return;
  // The window is released after its listeners ran, never from inside one of them.
  auto window = std::move(it->second);
  windows_.erase(it);
  foreground().post([w = std::shared_ptr<Window>(std::move(window))] {});
  auto observers = window_closed_;
  for (auto &fn : observers)
    (*fn)(id);
}

Subscription App::on_window_closed(std::function<void(WindowId)> fn) {
  auto holder = std::make_shared<std::function<void(WindowId)>>(std::move(fn));
  window_closed_.push_back(holder);
  std::weak_ptr weak = holder;
  return Subscription([this, weak] {
    if (auto h = weak.lock())
      std::erase(window_closed_, h);
  });
}

void App::replace_keymap(std::vector<KeyBinding> bindings) {
  keymap_.replace(std::move(bindings));
  auto observers = keymap_observers_;
  for (auto &fn : observers)
    (*fn)();
  for (auto &[id, w] : windows_)
    w->refresh();
}

Subscription App::on_keymap_changed(std::function<void()> fn) {
  auto holder = std::make_shared<std::function<void()>>(std::move(fn));
  keymap_observers_.push_back(holder);
  std::weak_ptr weak = holder;
  return Subscription([this, weak] {
    if (auto h = weak.lock())
      std::erase(keymap_observers_, h);
  });
}

void App::on_quit(std::function<Task<void>()> hook) { quit_hooks_.push_back(std::move(hook)); }

Subscription App::on_restart(std::function<void()> fn) {
  auto holder = std::make_shared<std::function<void()>>(std::move(fn));
  restart_observers_.push_back(holder);
  std::weak_ptr weak = holder;
  return Subscription([this, weak] {
    if (auto h = weak.lock())
      std::erase(restart_observers_, h);
  });
}

namespace {

// Finishes once, on whichever comes first: every hook done, or the time limit.
struct QuitRace {
  std::shared_ptr<TaskState<void>> state = std::make_shared<TaskState<void>>();
  std::unique_ptr<Completer<void>> completer = std::make_unique<Completer<void>>(state);
  size_t pending = 0;
  void finish() {
    if (auto c = std::move(completer))
      c->finish();
  }
};

Task<void> await_hook(Task<void> hook, std::shared_ptr<QuitRace> race) {
  co_await hook;
  if (--race->pending == 0)
    race->finish();
}

} // namespace

Task<void> App::run_quit(std::chrono::milliseconds limit) {
  auto race = std::make_shared<QuitRace>();
  auto hooks = quit_hooks_;
  race->pending = hooks.size();
  if (hooks.empty())
    race->finish();
  for (auto &hook : hooks)
    await_hook(hook(), race).detach();
  foreground().post_at(foreground().now() + limit, [race] { race->finish(); });
  co_await Task<void>(race->state);
  platform_.quit();
}

void App::quit(std::chrono::milliseconds limit) {
  if (quitting_)
    return;
  quitting_ = true;
  run_quit(limit).detach();
}

void App::restart() {
  auto observers = restart_observers_;
  for (auto &fn : observers)
    (*fn)();
  if (!restart_path_.empty())
    platform_.restart_after_exit(restart_path_);
  quit();
}

} // namespace gui
