#pragma once

#include <string>

namespace selvor {

struct SelvorApp;

// The machine-local sync remote.
struct SyncRemote {
  std::string url;
  std::string scope;
};

// What the application core needs of git sync and secret encryption.
class GitSyncServices {
public:
  virtual ~GitSyncServices() = default;
  virtual SyncRemote load_sync_remote() = 0;
  virtual bool git_cli_available() = 0;
  virtual bool github_cli_available() = 0;
  // The two main-thread loops: the automatic sync timer and the 700 ms poll.
  virtual void start_sync_loops(SelvorApp &app) = 0;
};

} // namespace selvor
