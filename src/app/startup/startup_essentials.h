#pragma once

#include "app/keymap_runtime.h"
#include "core/profile_tree.h"
#include "domain/cookie/cookie_jar.h"
#include "features/sync/git_sync_services.h"
#include "features/themes/theme_services.h"

#include <optional>
#include <string>

namespace selvor {

// What the essential loads hand to the construction of the root object.
struct StartupEssentials {
  ProfileTree profile;
  std::optional<std::string> load_failure_message;
  CookieList cookie_jar;
  std::optional<SyncRemote> sync_remote;
  ThemeList themes;
  // Built beside the loads when they begin before the platform (begin_essential_loads).
  std::optional<PreparedKeymap> keymap;
};

} // namespace selvor
