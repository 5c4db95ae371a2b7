/*
 * Gives the tests their processes, ports, folders and small file helpers. A typical peer takes a
 * port from free_port(), spawns a server with its log in a TempDir, and calls wait_for_port()
 * before use. A ChildProcess owns a whole process group through one pid, with -1 meaning it owns
 * nothing; moving hands that pid over, and stop() or wait() gives it up.
 */
#include "support/process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace support {

// The source is left with -1, so its destructor signals nothing.
ChildProcess::ChildProcess(ChildProcess &&other) noexcept : pid_(other.pid_) { other.pid_ = -1; }

ChildProcess &ChildProcess::operator=(ChildProcess &&other) noexcept {
  if (this != &other) {
    // The child held so far is ended first; overwriting its pid would leave it running with no
    // owner.
    stop();
    pid_ = other.pid_;
    other.pid_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() { stop(); }

ChildProcess ChildProcess::spawn(const std::vector<std::string> &argv,
                                 const std::filesystem::path &log,
                                 const std::filesystem::path &cwd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Descriptor 1 must already be the log here, since the actions run in the order they were added.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!cwd.empty())
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child the leader of a new group whose id is its own pid. stop() depends on
  // this when it signals -pid_.
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<char *> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow from argv, which outlives the call; the list must end with a null pointer.
  for (const auto &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  ChildProcess child;
  int rc = posix_spawnp(&child.pid_, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    // The pid is unspecified after a failed spawn, so it is reset before the throw runs the
    // destructor of `child`.
    child.pid_ = -1;
    throw std::runtime_error("could not start " + argv[0] + ": " + std::strerror(rc));
  }
  return child;
}

bool ChildProcess::running() const {
  if (pid_ <= 0)
    return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 at once while the child is still running.
  return waitpid(pid_, &status, WNOHANG) == 0;
}

int ChildProcess::wait() {
  if (pid_ <= 0)
    return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  // The child has been reaped and its pid may be reused, so a later stop() must not signal it.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks the group to end with SIGTERM, then polls the child 100 times at 20 ms, about two seconds,
// before using SIGKILL. On both paths the child is reaped and pid_ cleared, so a second call does
// nothing.
void ChildProcess::stop() {
  if (pid_ <= 0)
    return;
  kill(-pid_, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != 0) {
      kill(-pid_, SIGKILL); // whatever the child left behind in its group
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return addr;
}

} // namespace

// Binding port 0 lets the kernel choose, and getsockname reads the choice back. The socket is
// closed before returning, so the port is not reserved and should be used promptly.
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr = loopback(0);
  if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
    throw std::runtime_error("could not bind a loopback port for a test peer");
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// Each try uses a new socket, because one whose connect failed cannot be relied on for another.
// Tries are 50 ms apart until the deadline, and a zero timeout gives false without trying.
bool wait_for_port(int port, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // With nothing listening yet, a connect from an ephemeral port equal to the target port
    // meets itself and succeeds; that is not the peer.
    if (ok) {
      sockaddr_in local{};
      socklen_t len = sizeof local;
      getsockname(fd, reinterpret_cast<sockaddr *>(&local), &len);
      ok = ntohs(local.sin_port) != port;
    }
    close(fd);
    if (ok)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  // The test's name in the folder's says whose a folder left behind is.
  std::string name;
  if (const auto *test = ::testing::UnitTest::GetInstance()->current_test_info())
    name = std::string(test->test_suite_name()) + "." + test->name();
  // Names of parameterised tests contain slashes, which would otherwise be read as subfolders.
  std::replace(name.begin(), name.end(), '/', '_');
  // Short enough that a socket inside still fits a Unix socket's 108 bytes.
  if (name.size() > 24)
    name.resize(24);
  if (!name.empty())
    name += '-';
  for (;;) {
    path_ = base / ("selvor-test-" + name + std::to_string(rd()));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a repeated number leads
    // to another draw instead of a shared folder.
    if (std::filesystem::create_directory(path_, ec))
      return;
  }
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::size_t peak_resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:"))
      return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Writing 5 to clear_refs makes the kernel set VmHWM back to the present resident size.
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string read_text_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_text_file(const std::filesystem::path &path, const std::string &text) {
  // The folders it needs are made first.
  std::error_code ec;
  if (path.has_parent_path())
    std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

void write_returning_home(const std::filesystem::path &data) {
  write_text_file(data / "profile/selvor.json",
                  R"({"kind": "selvor-profile", "schema_version": 1, "profile_id": "p"})");
  write_text_file(data / "profile/settings.json",
                  R"({"kind": "selvor-settings", "schema_version": 1, "onboarding_done": true})");
}

} // namespace support
