#pragma once

#include "support/process.h"

#include <filesystem>
#include <memory>
#include <string>

// Git remotes on 127.0.0.1 for the git panel's tests. Each serves one bare repository,
// "shared.git", made empty at start; a peer that cannot start throws std::runtime_error.
namespace support {

// `git daemon` with pushing enabled: "git://127.0.0.1:PORT/shared.git".
class GitDaemonPeer {
public:
  GitDaemonPeer() = default;
  static std::unique_ptr<GitDaemonPeer> start();
  std::string url() const;
  std::filesystem::path bare() const { return dir_.path() / "shared.git"; }

private:
  TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
};

// `git http-backend` through fcgiwrap behind nginx with Basic authentication, so that git
// asks for a user name and a password: "http://127.0.0.1:PORT/shared.git".
class GitHttpPeer {
public:
  GitHttpPeer() = default;
  static std::unique_ptr<GitHttpPeer> start(const std::string &user, const std::string &password);
  std::string url() const;
  int port() const { return port_; }
  std::filesystem::path bare() const { return dir_.path() / "repos" / "shared.git"; }

private:
  TempDir dir_;
  ChildProcess fcgiwrap_;
  ChildProcess nginx_;
  int port_ = 0;
};

} // namespace support
