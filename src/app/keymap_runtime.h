#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gui/exec/clock.h"
#include "keymap/load.h"
#include "keymap/shortcut_table.h"

#include <functional>
#include <memory>

namespace gui {
class App;
}

namespace selvor {

struct SelvorApp;

// The application's keymap state: the framework application whose bindings it sets, the
// user's overrides, the labels shown for the application actions, and the status line the
// keymap reports into.
struct KeymapRuntime {
  explicit KeymapRuntime(gui::App &app, std::filesystem::path file)
      : app(&app), file(std::move(file)) {}

  gui::App *app;
  ShortcutOverrides shortcut_overrides;
  std::array<std::string, app_action_count> shortcut_labels;
  std::string status_message;
  bool status_is_error = false;
  std::filesystem::path file; // keymap.json
  // The watch on the file's folder, while there is one.
  std::shared_ptr<void> file_watch;
};

// Recomputes the 34 labels from the live keymap.
void refresh_shortcut_labels(KeymapRuntime &runtime);

// Applies defaults, preset and the user text, and reports problems as "Keymap: " status.
void apply_keymap(KeymapRuntime &runtime, std::optional<std::string_view> user_text);

// Rewrites keymap.json from the overrides when that changes it, then applies.
void reload_keymap(KeymapRuntime &runtime);
// The same for the application's keymap, with what it reports shown in the status line.
void reload_keymap(SelvorApp &app);

// keymap.json read and its bindings built before the runtime exists, off the main thread.
struct PreparedKeymap {
  KeymapPreset preset = KeymapPreset::Selvor;
  std::optional<std::string> text; // none: the file could not be read
  LoadedBindings built;
};
PreparedKeymap prepare_keymap(const std::filesystem::path &file, KeymapPreset preset);

// The start-up read; true when the file should then be watched. Prepared bindings are used
// only when the file still holds the text they were built from, under the same preset.
bool start_keymap(KeymapRuntime &runtime, std::optional<PreparedKeymap> prepared = std::nullopt);

// Re-reads the file after an outside change and applies it.
void keymap_file_changed(KeymapRuntime &runtime);

// Notices changes of keymap.json by comparing what the file system says of it on each
// poll, which the folder's change notifications set off. A change is reported once the file has
// stayed as it is for the debounce, so a burst of saves gives one re-read, and a file that vanishes
// for a moment while an editor replaces it is not taken for a deleted one.
class KeymapFileWatcher {
public:
  explicit KeymapFileWatcher(std::filesystem::path file,
                             std::chrono::milliseconds debounce = std::chrono::milliseconds(100));

  // Called after a notification and then well within the debounce until it settles; true
  // when the file should be re-read.
  bool poll(gui::Instant now);
  // A change was seen and has not settled yet.
  bool settling() const { return changed_at_.has_value(); }

private:
  struct Signature {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type::rep modified = 0;
    friend bool operator==(const Signature &, const Signature &) = default;
  };
  Signature read_signature() const;

  std::filesystem::path file_;
  std::chrono::milliseconds debounce_;
  Signature seen_;
  Signature reported_;
  std::optional<gui::Instant> changed_at_;
};

// Watches the file's folder while the runtime lives, and after each settled outside change
// re-reads the file on the main executor and calls `changed`.
inline constexpr std::chrono::milliseconds keymap_poll_interval{50};
void run_keymap_watcher(gui::App &app, std::weak_ptr<KeymapRuntime> runtime,
                        std::function<void()> changed);

} // namespace selvor
