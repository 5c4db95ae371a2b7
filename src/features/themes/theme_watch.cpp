#include "features/themes/theme_watch.h"

#include "app/services/collection_storage_services.h"
#include "app/startup/load_essentials.h"
#include "domain/text/ascii.h"
#include "domain/themes/theme_list.h"
#include "features/themes/app_themes.h"
#include "gui/exec/foreground_executor.h"
#include "platform/file_watcher.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace selvor {
namespace {

namespace fs = std::filesystem;

// What the root object keeps of the watch: the watcher (its thread stops with it) and
// whether a rebuild is already on its way.
struct ThemeFolderWatch {
  std::unique_ptr<platform::FileWatcher> watcher;
  std::atomic<bool> pending{false};
};

} // namespace

void replace_themes_keeping_choice(SelvorApp &app, ThemeList list) {
  const bool had = app.themes.selected < app.themes.entries.size();
  const std::string name =
      had ? app.themes.entries[app.themes.selected].name : std::string(default_theme_name);
  list.selected = choose_theme_index(list, name);
  const bool moved =
      list.selected >= list.entries.size() || list.entries[list.selected].name != name;
  app.themes = std::move(list);
  if (moved && app.services.storage)
    app.services.storage->save_profile_tree(app);
}

std::string theme_skip_status(std::string_view line) {
  std::string out(line);
  if (!out.empty())
    out.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(out.front())));
  return out;
}

bool is_theme_file_change(const fs::path &path, const std::vector<fs::path> &folders) {
  if (ascii_lower(path.extension().string()) != ".json")
    return false;
  const fs::path parent = path.parent_path().lexically_normal();
  for (fs::path folder : folders) {
    folder = folder.lexically_normal();
    // "/themes/" and "/themes" are one folder.
    if (!folder.has_filename())
      folder = folder.parent_path();
    if (parent == folder)
      return true;
  }
  return false;
}

void start_theme_folder_watch(gui::App &app, const gui::Entity<SelvorApp> &entity,
                              const std::shared_ptr<ThemeServices> &,
                              const std::vector<fs::path> &folders) {
  std::vector<fs::path> watched;
  // The data folder's own themes folder is made, so that the first file dropped there shows
  // without a restart.
  if (!folders.empty()) {
    std::error_code ec;
    fs::create_directories(folders.front(), ec);
  }
  for (const fs::path &folder : folders) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
      watched.push_back(folder);
  }
  if (watched.empty())
    return;
  auto state = std::make_shared<ThemeFolderWatch>();
  std::weak_ptr<ThemeFolderWatch> weak_state = state;
  auto weak = entity.downgrade();
  gui::ForegroundExecutor *main = &app.foreground();
  auto rebuild = [weak, weak_state, folders] {
    auto live = weak_state.lock();
    if (!live)
      return;
    live->pending = false;
    // A file the user just saved that does not read is said in the window, not only on stderr.
    std::vector<std::string> skipped;
    ThemeList list =
        builtin_theme_families(embedded_theme_documents(), folders, [&](std::string_view line) {
          theme_diagnostics_to_stderr(line);
          skipped.emplace_back(line);
        });
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      replace_themes_keeping_choice(a, std::move(list));
      if (!skipped.empty())
        set_status(a, theme_skip_status(skipped.front()), true);
      cx.notify();
    });
  };
  auto on_change = [main, weak_state, watched,
                    rebuild](const std::vector<platform::FileChange> &changes) {
    bool themes_changed = false;
    for (const auto &c : changes)
      themes_changed |=
          c.kind == platform::FileChange::Kind::overflow || is_theme_file_change(c.path, watched);
    auto live = weak_state.lock();
    if (!themes_changed || !live || live->pending.exchange(true))
      return;
    // The rest of a burst arrives within the wait and is read with it.
    main->post(
        [main, rebuild] { main->post_at(main->now() + std::chrono::milliseconds(100), rebuild); });
  };
  auto created = platform::FileWatcher::create(std::move(on_change));
  if (!created) {
    std::fprintf(stderr, "selvor: theme folders are not watched: %s\n",
                 created.error().message.c_str());
    return;
  }
  state->watcher = std::move(*created);
  for (const fs::path &folder : watched)
    state->watcher->watch(folder, false);
  // The watch (and its thread) ends with the root object.
  auto holder = std::make_shared<std::shared_ptr<ThemeFolderWatch>>(std::move(state));
  app.on_release(entity.id(), [holder] { holder->reset(); });
}

} // namespace selvor
