#pragma once

#include "app_session.h"

#include "domain/git/git_runner.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>

namespace probe {

// The argv and exit code of every git run while it lives.
class GitRunLog {
public:
  GitRunLog() {
    selvor::git::set_git_run_recorder([this](const selvor::git::GitRunRecord &r) {
      std::lock_guard lock(mutex_);
      runs_.push_back({{"argv", r.argv}, {"exit", r.exit_code}});
    });
  }
  ~GitRunLog() { selvor::git::set_git_run_recorder({}); }
  GitRunLog(const GitRunLog &) = delete;
  GitRunLog &operator=(const GitRunLog &) = delete;
  nlohmann::ordered_json take() {
    selvor::git::set_git_run_recorder({});
    return std::move(runs_);
  }

private:
  std::mutex mutex_;
  nlohmann::ordered_json runs_ = nlohmann::ordered_json::array();
};

// Runs the program until the sync's background jobs have handed back and no operation runs.
void settle_sync(AppSession &session);

// Starts Selvor on the data folder with the workspace active; false, with a message, otherwise.
bool start_on_workspace(AppSession &session, const std::filesystem::path &data,
                        const std::string &workspace);

} // namespace probe

#include "app/services/git_sync_services.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace probe {

// What an operation verb gets: the running program, its sync service, the lines of
// --secret-file and the positionals after DATA and WORKSPACE_ID.
struct SyncOperation {
  selvor::SelvorApp &app;
  selvor::GitSyncServices &sync;
  std::vector<std::string> secrets;
  std::vector<std::string> rest;
  // Runs the program until no sync job is running.
  std::function<void()> settle;
};

// "DATA WORKSPACE_ID [ARG ...] [--secret-file FILE] [--url URL]": starts Selvor headless on
// the data folder (on the workspace it starts on for the id "-"), connects to URL first when given,
// runs `op` through the real sync service until it settles and prints JSON: step, notice, status,
// error, base, recovery key, the git runs. Exit code 1 when the status is an error.
int run_sync_operation(std::span<const std::string_view> args, std::string_view usage,
                       const std::function<void(SyncOperation &)> &op);

} // namespace probe
