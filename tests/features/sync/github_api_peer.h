#pragma once

#include "support/process.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace selvor::testing {

// tests/features/sync/github_api_server.py: the GitHub API calls of `gh repo create` over HTTPS
// on 127.0.0.1, each created repository an empty bare one under `repos()`.
class GithubApiPeer {
public:
  GithubApiPeer() {
    port_ = support::free_port();
    std::filesystem::create_directories(repos());
    const auto log = dir_.path() / "server.log";
    process_ = support::ChildProcess::spawn(
        {"/usr/bin/python3", SELVOR_SOURCE_DIR "/tests/features/sync/github_api_server.py",
         std::to_string(port_), dir_.path().string(), repos().string()},
        log);
    if (!support::wait_for_port(port_, std::chrono::seconds(20)))
      throw std::runtime_error("the GitHub API server did not start:\n" +
                               support::read_text_file(log));
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::filesystem::path certificate() const { return dir_.path() / "cert.pem"; }
  std::filesystem::path repos() const { return dir_.path() / "repos"; }
  std::filesystem::path gh_config() const { return dir_.path() / "gh"; }
  // "OWNER/NAME VISIBILITY" per repository made.
  std::string creates() const {
    const auto log = dir_.path() / "creates.log";
    return std::filesystem::exists(log) ? support::read_text_file(log) : std::string();
  }
  // What gh and git need to reach this peer for URLs under https://github.test/: gh's host, its
  // trust and its token, and git sent to the bare repositories instead.
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"GH_HOST", host()},
            {"SSL_CERT_FILE", certificate().string()},
            {"GH_ENTERPRISE_TOKEN", "test-token"},
            {"GH_CONFIG_DIR", gh_config().string()},
            {"GIT_CONFIG_COUNT", "1"},
            {"GIT_CONFIG_KEY_0", "url.file://" + repos().string() + "/.insteadOf"},
            {"GIT_CONFIG_VALUE_0", "https://github.test/"}};
  }

private:
  support::TempDir dir_;
  support::ChildProcess process_;
  int port_ = 0;
};

// Variables set for one test and put back after it.
class ScopedEnvironment {
public:
  explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>> &vars) {
    for (const auto &[name, value] : vars) {
      const char *old = std::getenv(name.c_str());
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name.c_str(), value.c_str(), 1);
    }
  }
  ScopedEnvironment(const ScopedEnvironment &) = delete;
  ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
  ~ScopedEnvironment() {
    for (const auto &[name, value] : saved_)
      value ? (void)::setenv(name.c_str(), value->c_str(), 1) : (void)::unsetenv(name.c_str());
  }

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace selvor::testing
