#pragma once

#include "support/process.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

// tests/support/recording_server.py: keeps each POST and answers with `statuses` in turn.
// Inline: the script's path is known to the test programs only.
class RecordingServer {
public:
  explicit RecordingServer(const std::vector<int> &statuses) {
    port_ = free_port();
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     SELVOR_SOURCE_DIR "/tests/support/recording_server.py",
                                     std::to_string(port_), dir_.path().string()};
    for (int s : statuses)
      argv.push_back(std::to_string(s));
    auto log = dir_.path() / "server.log";
    process_ = ChildProcess::spawn(argv, log);
    if (!wait_for_port(port_, std::chrono::seconds(20)))
      throw std::runtime_error("the recording server did not start:\n" + read_text_file(log));
  }
  std::string url(const std::string &path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The requests that arrived: their Content-Type and body, in order.
  std::vector<std::pair<std::string, std::string>> requests() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (int n = 1; std::filesystem::exists(dir_.path() / (std::to_string(n) + ".body")); ++n)
      out.emplace_back(read_text_file(dir_.path() / (std::to_string(n) + ".type")),
                       read_text_file(dir_.path() / (std::to_string(n) + ".body")));
    return out;
  }

private:
  TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
};

} // namespace support
