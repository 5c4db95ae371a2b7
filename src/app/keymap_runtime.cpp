#include "app/keymap_runtime.h"

#include "app/storage/data_root.h"
#include "gui/core/app.h"
#include "gui/exec/foreground_executor.h"
#include "keymap/load.h"
#include "keymap/user_file.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace selvor {
namespace {

std::optional<std::string> read_text(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad())
    return std::nullopt;
  return std::move(out).str();
}

// Writes through a temporary file beside it, so that a failed write leaves the old file.
std::optional<std::string> write_text(const std::filesystem::path &path, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out)
      return std::error_code(errno, std::generic_category()).message();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temp, ec);
      return std::string("the text could not be written");
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return ec.message();
  }
  return std::nullopt;
}

// Keymap problems are errors in the user's files (or ours): they show as such.
void report(KeymapRuntime &runtime, std::string message) {
  runtime.status_message = "Keymap: " + std::move(message);
  runtime.status_is_error = true;
}

} // namespace

std::filesystem::path keymap_file_path() { return data_root() / "keymap.json"; }

void refresh_shortcut_labels(KeymapRuntime &runtime) {
  for (AppActionIndex i = 0; i < app_action_count; ++i)
    runtime.shortcut_labels[i] = live_shortcut_label(i, runtime.app->keymap());
}

void apply_keymap(KeymapRuntime &runtime, std::optional<std::string_view> user_text) {
  const auto errors =
      apply_key_bindings(runtime.shortcut_overrides.preset, user_text, *runtime.app);
  refresh_shortcut_labels(runtime);
  if (errors.empty())
    return;
  std::string message = errors.front();
  if (errors.size() >= 2)
    message += fmt::format(" (and {} more)", errors.size() - 1);
  report(runtime, std::move(message));
}

void reload_keymap(KeymapRuntime &runtime) {
  auto current = read_text(runtime.file);
  auto synced = sync_user_keymap_text(current, runtime.shortcut_overrides);
  if (!synced) {
    report(runtime, synced.error());
    apply_keymap(runtime, std::nullopt);
    return;
  }
  // Another program may be replacing the file right now: look again before writing, so that
  // a file that is only briefly missing is not overwritten without what it holds.
  auto again = read_text(runtime.file);
  if (again != current) {
    current = std::move(again);
    synced = sync_user_keymap_text(current, runtime.shortcut_overrides);
    if (!synced) {
      report(runtime, synced.error());
      apply_keymap(runtime, std::nullopt);
      return;
    }
  }
  if (!current || *synced != *current) {
    if (auto error = write_text(runtime.file, *synced))
      report(runtime, fmt::format("could not write {}: {}", runtime.file.string(), *error));
  }
  apply_keymap(runtime, *synced);
}

bool start_keymap(KeymapRuntime &runtime) {
  if (auto text = read_text(runtime.file)) {
    if (auto overrides = read_shortcut_overrides(*text))
      runtime.shortcut_overrides.overrides = std::move(*overrides);
    apply_keymap(runtime, *text);
  } else if (!runtime.shortcut_overrides.overrides.empty()) {
    reload_keymap(runtime);
    return false;
  } else {
    apply_keymap(runtime, std::nullopt);
  }
  std::error_code ec;
  std::filesystem::create_directories(runtime.file.parent_path(), ec);
  return !ec;
}

void keymap_file_changed(KeymapRuntime &runtime) {
  auto text = read_text(runtime.file);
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

void schedule_poll(gui::App &app, std::shared_ptr<KeymapFileWatcher> watcher,
                   std::weak_ptr<KeymapRuntime> runtime,
                   std::shared_ptr<std::function<void()>> changed) {
  auto &executor = app.foreground();
  executor.post_at(executor.now() + keymap_poll_interval, [&app, watcher, runtime, changed] {
    auto live = runtime.lock();
    if (!live)
      return;
    if (watcher->poll(app.foreground().now())) {
      keymap_file_changed(*live);
      if (*changed)
        (*changed)();
    }
    schedule_poll(app, watcher, std::move(runtime), changed);
  });
}

} // namespace

void run_keymap_watcher(gui::App &app, std::weak_ptr<KeymapRuntime> runtime,
                        std::function<void()> changed) {
  auto live = runtime.lock();
  if (!live)
    return;
  schedule_poll(app, std::make_shared<KeymapFileWatcher>(live->file), std::move(runtime),
                std::make_shared<std::function<void()>>(std::move(changed)));
}

} // namespace selvor
