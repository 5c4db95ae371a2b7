#pragma once

#include "app_session.h"

#include "domain/git/git_runner.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace probe {

// The argv and exit code of every git run while it lives. A git run started before the log
// is taken can end after it (one stopped at the program's end): its record goes to the shared
// state, never to a log that is gone.
class GitRunLog {
public:
  GitRunLog() {
    selvor::git::set_git_run_recorder([state = state_](const selvor::git::GitRunRecord &r) {
      std::lock_guard lock(state->mutex);
      if (!state->taken)
        state->runs.push_back({{"argv", r.argv}, {"exit", r.exit_code}});
    });
  }
  ~GitRunLog() { selvor::git::set_git_run_recorder({}); }
  GitRunLog(const GitRunLog &) = delete;
  GitRunLog &operator=(const GitRunLog &) = delete;
  nlohmann::ordered_json take() {
    selvor::git::set_git_run_recorder({});
    std::lock_guard lock(state_->mutex);
    state_->taken = true;
    return std::move(state_->runs);
  }

private:
  struct State {
    std::mutex mutex;
    bool taken = false;
    nlohmann::ordered_json runs = nlohmann::ordered_json::array();
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Runs the program until the sync's background jobs have handed back and no operation runs.
// Git's questions take the next of `answers` as they come; a question left without one ends
// the wait with the question shown.
void settle_sync(AppSession &session, std::deque<std::string> *answers = nullptr);

// The workspace an argument names: "-" the one the program starts on with the data folder (saved,
// so that the next run finds it), any other text itself; none, with a message, otherwise.
std::optional<std::string> workspace_argument(const std::filesystem::path &data,
                                              const std::string &argument);

// Starts Selvor on the data folder with the workspace active; false, with a message, otherwise.
bool start_on_workspace(AppSession &session, const std::filesystem::path &data,
                        const std::string &workspace);

} // namespace probe

#include "features/sync/git_sync_services.h"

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

// "DATA WORKSPACE_ID [ARG ...] [--secret-file FILE] [--url URL] [--answer TEXT]...": starts
// Selvor headless on the data folder (on the workspace it starts on for the id "-"), connects to
// URL first when given, runs `op` through the real sync service until it settles, answering git's
// questions with the --answer texts in order, and prints JSON: step, notice, status, error, base,
// recovery key, the git runs. Exit code 1 when the status is an error.
int run_sync_operation(std::span<const std::string_view> args, std::string_view usage,
                       const std::function<void(SyncOperation &)> &op);

} // namespace probe
