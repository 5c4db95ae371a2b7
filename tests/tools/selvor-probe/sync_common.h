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

// Starts Selvor on the data folder with the workspace active; false, with a message, otherwise.
bool start_on_workspace(AppSession &session, const std::filesystem::path &data,
                        const std::string &workspace);

} // namespace probe
