/*
 * Starts real git servers on free local ports, one over the git protocol and one over HTTP with a
 * password. Each start() makes a bare repository in the peer's own temporary folder, launches the
 * server processes with their output going to log files there, and returns once the port answers.
 * When a step fails, the matching log becomes the text of the exception. The HTTP peer needs its
 * order kept: password file, then the FastCGI socket, then nginx, which uses both.
 */
#include "support/git_peers.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace support {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void run_or_throw(const std::vector<std::string> &argv, const fs::path &log) {
  auto child = ChildProcess::spawn(argv, log);
  if (child.wait() != 0)
    throw std::runtime_error(argv[0] + " failed:\n" + read_text_file(log));
}

void make_bare(const fs::path &bare, const fs::path &log) {
  run_or_throw({"git", "init", "-q", "--bare", "-b", "main", bare.string()}, log);
  // Lets git http-backend accept pushes. The daemon peer ignores this setting and relies on its
  // --enable=receive-pack option.
  run_or_throw({"git", "-C", bare.string(), "config", "http.receivepack", "true"}, log);
}

} // namespace

std::unique_ptr<GitDaemonPeer> GitDaemonPeer::start() {
  auto peer = std::make_unique<GitDaemonPeer>();
  const auto &d = peer->dir_.path();
  make_bare(peer->bare(), d / "init.log");
  peer->port_ = free_port();
  const auto log = d / "daemon.log";
  peer->process_ =
      ChildProcess::spawn({"git", "daemon", "--reuseaddr", "--export-all", "--enable=receive-pack",
                           "--listen=127.0.0.1", "--port=" + std::to_string(peer->port_),
                           "--base-path=" + d.string(), d.string()},
                          log);
  // The spawn returns before the daemon listens, so a client that connected right away could be
  // refused.
  if (!wait_for_port(peer->port_, 20s))
    throw std::runtime_error("git daemon did not start:\n" + read_text_file(log));
  return peer;
}

std::string GitDaemonPeer::url() const {
  return "git://127.0.0.1:" + std::to_string(port_) + "/shared.git";
}

std::unique_ptr<GitHttpPeer> GitHttpPeer::start(const std::string &user,
                                                const std::string &password) {
  auto peer = std::make_unique<GitHttpPeer>();
  const auto &d = peer->dir_.path();
  fs::create_directories(d / "repos");
  fs::create_directories(d / "temp");
  make_bare(peer->bare(), d / "init.log");
  // nginx's worker runs as nobody: it must reach the password file and the FastCGI socket.
  ::chmod(d.c_str(), 0755);
  const auto hash_log = d / "passwd.log";
  // User and password travel as $0 and $1, so quotes or dollar signs in them reach openssl and
  // printf unchanged. Only the path of the output file is pasted into the script.
  auto hash = ChildProcess::spawn({"sh", "-c",
                                   "printf '%s:%s\\n' \"$0\" \"$(openssl passwd -apr1 \"$1\")\" > "
                                   "'" +
                                       (d / "htpasswd").string() + "'",
                                   user, password},
                                  hash_log);
  if (hash.wait() != 0)
    throw std::runtime_error("openssl passwd failed:\n" + read_text_file(hash_log));
  ::chmod((d / "htpasswd").c_str(), 0644);

  const auto socket = d / "fcgiwrap.sock";
  peer->fcgiwrap_ =
      ChildProcess::spawn({"/usr/sbin/fcgiwrap", "-s", "unix:" + socket.string()}, d / "fcgi.log");
  // Polls up to 400 times at 25 ms, about ten seconds, until the socket file appears. It has to
  // exist before its mode can be opened to nginx's worker.
  for (int i = 0; i < 400 && !fs::exists(socket); ++i)
    std::this_thread::sleep_for(25ms);
  if (!fs::exists(socket))
    throw std::runtime_error("fcgiwrap did not start:\n" + read_text_file(d / "fcgi.log"));
  ::chmod(socket.c_str(), 0777);

  peer->port_ = free_port();
  const auto t = (d / "temp").string();
  // Doubled braces come out as single ones; single braces are filled from the named arguments
  // below. A body size of 0 lifts nginx's upload limit, so large pushes pass.
  write_text_file(d / "nginx.conf",
                  fmt::format(R"(
worker_processes 1;
daemon off;
pid {dir}/nginx.pid;
error_log {dir}/error.log info;
events {{ worker_connections 64; }}
http {{
  access_log off;
  client_body_temp_path {t}/body;
  proxy_temp_path {t}/proxy;
  fastcgi_temp_path {t}/fastcgi;
  uwsgi_temp_path {t}/uwsgi;
  scgi_temp_path {t}/scgi;
  client_max_body_size 0;
  server {{
    listen 127.0.0.1:{port};
    location / {{
      auth_basic "git";
      auth_basic_user_file {dir}/htpasswd;
      fastcgi_pass unix:{socket};
      include /etc/nginx/fastcgi_params;
      fastcgi_param SCRIPT_FILENAME /usr/lib/git-core/git-http-backend;
      fastcgi_param GIT_PROJECT_ROOT {dir}/repos;
      fastcgi_param GIT_HTTP_EXPORT_ALL "";
      fastcgi_param PATH_INFO $uri;
      fastcgi_param REMOTE_USER $remote_user;
    }}
  }}
}}
)",
                              fmt::arg("dir", d.string()), fmt::arg("t", t),
                              fmt::arg("port", peer->port_), fmt::arg("socket", socket.string())));
  const auto log = d / "nginx.log";
  peer->nginx_ = ChildProcess::spawn(
      {"/usr/sbin/nginx", "-p", d.string(), "-c", (d / "nginx.conf").string()}, log);
  if (!wait_for_port(peer->port_, 20s))
    throw std::runtime_error("nginx did not start:\n" + read_text_file(log));
  return peer;
}

// Carries no user name or password, so git has to get them elsewhere.
std::string GitHttpPeer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/shared.git";
}

} // namespace support
