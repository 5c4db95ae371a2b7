#include "app/keymap_runtime.h"

#include "app/selvor_app.h"
#include "base/read_file.h"
#include "core/storage/data_root.h"
#include "domain/persistence/data_layout.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "keymap/load.h"
#include "keymap/user_file.h"
#include "platform/atomic_file.h"
#include "platform/file_watcher.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace selvor {
namespace {

// Keymap problems are reported as plain status text: the bindings that could be read are in force.
void report(KeymapRuntime &runtime, std::string message) {
  runtime.status_message = "Keymap: " + std::move(message);
  runtime.status_is_error = false;
}

} // namespace

void refresh_shortcut_labels(KeymapRuntime &runtime) {
  for (AppActionIndex i = 0; i < app_action_count; ++i)
    runtime.shortcut_labels[i] = live_shortcut_label(i, runtime.app->keymap());
}

namespace {

void apply_built_keymap(KeymapRuntime &runtime, LoadedBindings built) {
  runtime.app->replace_keymap(std::move(built.bindings));
  refresh_shortcut_labels(runtime);
  const auto &errors = built.errors;
  if (errors.empty())
    return;
  std::string message = errors.front();
  if (errors.size() >= 2)
    message += fmt::format(" (and {} more)", errors.size() - 1);
  report(runtime, std::move(message));
}

// Building is the costly part of a start's keymap; a text that changed since it was prepared
// is built again.
void apply_start_keymap(KeymapRuntime &runtime, std::optional<std::string_view> user_text,
                        std::optional<PreparedKeymap> &prepared) {
  if (prepared && prepared->preset == runtime.shortcut_overrides.preset &&
      prepared->text == user_text)
    apply_built_keymap(runtime, std::move(prepared->built));
  else
    apply_keymap(runtime, user_text);
}

} // namespace

void apply_keymap(KeymapRuntime &runtime, std::optional<std::string_view> user_text) {
  apply_built_keymap(runtime, build_key_bindings(current_keymap_platform,
                                                 runtime.shortcut_overrides.preset, user_text));
}

void reload_keymap(KeymapRuntime &runtime) {
  auto current = whole_file_if_readable(runtime.file);
  auto synced = sync_user_keymap_text(current, runtime.shortcut_overrides);
  if (!synced) {
    report(runtime, synced.error().message);
    apply_keymap(runtime, std::nullopt);
    return;
  }
  // Another program may be replacing the file right now: look again before writing, so that
  // a file that is only briefly missing is not overwritten without what it holds.
  auto again = whole_file_if_readable(runtime.file);
  if (again != current) {
    current = std::move(again);
    synced = sync_user_keymap_text(current, runtime.shortcut_overrides);
    if (!synced) {
      report(runtime, synced.error().message);
      apply_keymap(runtime, std::nullopt);
      return;
    }
  }
  if (!current || *synced != *current) {
    std::error_code ignored;
    std::filesystem::create_directories(runtime.file.parent_path(), ignored);
    if (auto written = platform::write_file_atomically(runtime.file, *synced); !written)
      report(runtime,
             fmt::format("could not write {}: {}", runtime.file.string(), written.error().message));
  }
  apply_keymap(runtime, *synced);
}

void reload_keymap(SelvorApp &app) {
  if (!app.keymap)
    return;
  KeymapRuntime &runtime = *app.keymap;
  // The runtime's message is what this reload reported, never an older one.
  runtime.status_message.clear();
  reload_keymap(runtime);
  if (!runtime.status_message.empty())
    set_status(app, runtime.status_message, runtime.status_is_error);
}

PreparedKeymap prepare_keymap(const std::filesystem::path &file, KeymapPreset preset) {
  PreparedKeymap out;
  out.preset = preset;
  out.text = whole_file_if_readable(file);
  out.built = build_key_bindings(current_keymap_platform, preset, out.text);
  return out;
}

bool start_keymap(KeymapRuntime &runtime, std::optional<PreparedKeymap> prepared) {
  if (auto text = whole_file_if_readable(runtime.file)) {
    if (auto overrides = read_shortcut_overrides(*text))
      runtime.shortcut_overrides.overrides = std::move(*overrides);
    apply_start_keymap(runtime, *text, prepared);
  } else if (!runtime.shortcut_overrides.overrides.empty()) {
    reload_keymap(runtime);
    return false;
  } else {
    apply_start_keymap(runtime, std::nullopt, prepared);
  }
  std::error_code ec;
  std::filesystem::create_directories(runtime.file.parent_path(), ec);
  return !ec;
}

void keymap_file_changed(KeymapRuntime &runtime) {
  // What this re-read reports: a problem of an earlier text is not shown again.
  runtime.status_message.clear();
  auto text = whole_file_if_readable(runtime.file);
  if (!text) {
    runtime.shortcut_overrides.overrides.clear();
    apply_keymap(runtime, std::nullopt);
    return;
  }
  if (auto overrides = read_shortcut_overrides(*text))
    runtime.shortcut_overrides.overrides = std::move(*overrides);
  apply_keymap(runtime, *text);
}

KeymapFileWatcher::KeymapFileWatcher(std::filesystem::path file, std::chrono::milliseconds debounce)
    : file_(std::move(file)), debounce_(debounce) {
  seen_ = reported_ = read_signature();
}

KeymapFileWatcher::Signature KeymapFileWatcher::read_signature() const {
  std::error_code ec;
  const auto status = std::filesystem::status(file_, ec);
  if (ec || !std::filesystem::exists(status))
    return {};
  Signature s;
  s.exists = true;
  s.size = std::filesystem::file_size(file_, ec);
  s.modified = std::filesystem::last_write_time(file_, ec).time_since_epoch().count();
  return s;
}

bool KeymapFileWatcher::poll(gui::Instant now) {
  const Signature current = read_signature();
  if (current != seen_) {
    seen_ = current;
    changed_at_ = now;
    return false;
  }
  if (!changed_at_ || now - *changed_at_ < debounce_)
    return false;
  changed_at_.reset();
  if (seen_ == reported_)
    return false;
  reported_ = seen_;
  return true;
}

} // namespace selvor

namespace selvor {
namespace {

// The keymap's file watch: notifications wake it, and it then settles the change with the
// debounce before re-reading. Nothing runs while the file is left alone.
struct KeymapWatch {
  gui::App *app = nullptr;
  std::weak_ptr<KeymapRuntime> runtime;
  std::function<void()> changed;
  KeymapFileWatcher settle;
  bool scheduled = false;
  std::unique_ptr<platform::FileWatcher> notifications;

  KeymapWatch(gui::App &a, std::weak_ptr<KeymapRuntime> r, std::function<void()> c,
              std::filesystem::path file)
      : app(&a), runtime(std::move(r)), changed(std::move(c)), settle(std::move(file)) {}
};

void check(const std::shared_ptr<KeymapWatch> &watch);

void schedule_check(const std::shared_ptr<KeymapWatch> &watch) {
  if (watch->scheduled)
    return;
  watch->scheduled = true;
  auto &executor = watch->app->foreground();
  executor.post_at(executor.now() + keymap_poll_interval, [weak = std::weak_ptr(watch)] {
    if (auto live = weak.lock())
      check(live);
  });
}

void check(const std::shared_ptr<KeymapWatch> &watch) {
  watch->scheduled = false;
  auto live = watch->runtime.lock();
  if (!live)
    return;
  if (watch->settle.poll(watch->app->foreground().now())) {
    keymap_file_changed(*live);
    if (watch->changed)
      watch->changed();
  }
  if (watch->settle.settling())
    schedule_check(watch);
}

} // namespace

void run_keymap_watcher(gui::App &app, std::weak_ptr<KeymapRuntime> runtime,
                        std::function<void()> changed) {
  auto live = runtime.lock();
  if (!live)
    return;
  auto watch =
      std::make_shared<KeymapWatch>(app, std::move(runtime), std::move(changed), live->file);
  const std::filesystem::path file = live->file;
  auto notifications = platform::FileWatcher::create(
      [&app, weak = std::weak_ptr(watch), file](const std::vector<platform::FileChange> &changes) {
        for (const auto &change : changes) {
          const bool ours = change.kind == platform::FileChange::Kind::overflow ||
                            change.path == file || change.path == file.parent_path();
          if (ours) {
            app.foreground().post([weak] {
              if (auto live = weak.lock())
                schedule_check(live);
            });
            return;
          }
        }
      });
  // Without a watch the keymap still works; outside edits are then read at the next start.
  if (!notifications)
    return;
  (*notifications)->watch(file.parent_path(), false);
  watch->notifications = std::move(*notifications);
  // The watch ends with the runtime that owns it.
  live->file_watch = std::move(watch);
}

} // namespace selvor
