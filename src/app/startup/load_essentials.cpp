/*
 * Gathers the data the start needs on two threads: a helper reads the cookies, the sync remote and
 * the themes while the calling thread reads and repairs the profile tree. The helper hands back
 * its result and a failure flag, which the calling thread looks at after the join. The theme is
 * chosen last, because that takes the theme list from one side and the settings from the other.
 */
#include "app/startup/load_essentials.h"

#include "app/services/collection_storage_services.h"
#include "core/cookies/cookie_jar_store.h"
#include "core/startup_trace.h"
#include "domain/cookie/cookie_jar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace selvor {
namespace {

struct SideFiles {
  CookieList cookies;
  std::optional<SyncRemote> sync_remote;
  ThemeList themes;
};

SideFiles load_side_files(const AppServices &services, const std::filesystem::path &data_folder) {
  SideFiles out;
  // Expiry times are milliseconds since the epoch, the jar's clock.
  out.cookies = load_cookie_jar_file(cookies_json_path(data_folder), cookie_clock_now()).cookies;
  out.sync_remote = services.git_sync->load_sync_remote(data_folder);
  out.themes = services.themes->builtin_theme_families(services.themes->user_theme_folders());
  return out;
}

// An unset width stays unset and NaN becomes unset; positive infinity is cut to the largest float.
// With a smallest of 240, 100 gives 240 and 300.6 gives 301.
void raise_width(std::optional<float> &width, float smallest) {
  if (!width)
    return;
  float v = *width;
  if (std::isnan(v)) {
    width.reset();
    return;
  }
  v = std::max(v, smallest);
  v = std::min(v, std::numeric_limits<float>::max());
  width = std::round(v);
}

} // namespace

void sanitize_profile_tree(ProfileTree &tree) {
  UiDocument &ui = tree.ui;
  raise_width(ui.sidebar_width, 240);
  raise_width(ui.code_panel_width, 320);
  raise_width(ui.env_panel_width, 280);
  raise_width(ui.sync_panel_width, 300);
  if (ui.response_split_fraction) {
    if (!std::isfinite(*ui.response_split_fraction))
      ui.response_split_fraction.reset();
    else
      ui.response_split_fraction = std::clamp(*ui.response_split_fraction, 0.0f, 1.0f);
  }
  // The globals id is kept even when no environment in the list carries it.
  auto &selected = tree.session.active_environment_id;
  if (selected && *selected != "__globals__" &&
      std::none_of(tree.environments.begin(), tree.environments.end(),
                   [&](const Environment &e) { return e.id == *selected; }))
    selected.reset();
}

size_t choose_theme_index(const ThemeList &themes, const std::string &settings_theme) {
  std::string_view wanted = settings_theme.empty() ? default_theme_name : settings_theme;
  return find_theme(themes, wanted)
      .or_else([&] { return find_theme(themes, default_theme_name); })
      .value_or(0);
}

StartupEssentials load_essentials(const AppServices &services,
                                  const std::filesystem::path &data_folder) {
  memory_probe("enter");
  std::optional<SideFiles> side;
  bool side_failed = false;
  std::thread helper([&] {
    // An exception leaving the thread's function would end the program, so it is turned into a
    // flag.
    try {
      side = load_side_files(services, data_folder);
      startup_trace_mark("side files ready");
    } catch (...) {
      side_failed = true;
    }
  });
  StartupEssentials out;
  LoadProblems problems;
  out.profile = services.storage->load_profile_tree(data_folder, problems);
  sanitize_profile_tree(out.profile);
  out.load_failure_message = persistence::load_failures_message(problems);
  memory_probe("after storage");
  startup_trace_mark("storage sanitized");
  // Once joined, the helper's writes can be read here without a lock.
  helper.join();
  // The second try runs on this thread, so an exception from it reaches the caller.
  if (side_failed || !side)
    side = load_side_files(services, data_folder);
  out.cookie_jar = std::move(side->cookies);
  out.sync_remote = std::move(side->sync_remote);
  out.themes = std::move(side->themes);
  out.themes.selected = choose_theme_index(out.themes, out.profile.settings.theme);
  memory_probe("after themes");
  startup_trace_mark("themes ready");
  return out;
}

} // namespace selvor
