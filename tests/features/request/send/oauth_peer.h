/*
 * Starts a Python OAuth server as a child process on a free local port and hands out URLs to it.
 * The constructor returns only once the port answers and throws with the server's log otherwise,
 * so a test can send right away.
 */
#pragma once

#include "support/process.h"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace selvor::testing {

// The authorization server of tests/support/oauth_server.py (oauthlib behind http.server).
class OAuthServerPeer {
public:
  OAuthServerPeer() {
    port_ = support::free_port();
    auto log = dir_.path() / "oauth.log";
    process_ = support::ChildProcess::spawn({"/usr/bin/python3",
                                             SELVOR_SOURCE_DIR "/tests/support/oauth_server.py",
                                             std::to_string(port_)},
                                            log);
    if (!support::wait_for_port(port_, std::chrono::seconds(20)))
      throw std::runtime_error("the OAuth server did not start:\n" + support::read_text_file(log));
  }
  std::string url(const std::string &path) const {
    return fmt::format("http://127.0.0.1:{}{}", port_, path);
  }

private:
  support::TempDir dir_;
  // Declared after dir_, so it is destroyed first, while the folder holding its log is still
  // there.
  support::ChildProcess process_;
  int port_ = 0;
};

} // namespace selvor::testing
