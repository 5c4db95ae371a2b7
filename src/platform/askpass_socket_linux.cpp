/*
 * Holds the system calls of a password bridge: a listening Unix-domain socket, the exchange on one
 * connection, and the folders around it. A descriptor goes from accept to read_question and then
 * to answer_and_close, which closes it; read_question leaves it open even when it returns nothing,
 * so the caller still has to close it. The folder functions choose the place, create a private
 * folder and clear those left by ended processes.
 */
#include "platform/askpass_socket.h"

#include "platform/child_process.h"
#include "platform/process_id.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace selvor::platform {

std::expected<AskpassSocket, Error> AskpassSocket::listen(const std::string &path) {
  sockaddr_un address{};
  // The kernel reads the address as a C string, so an embedded NUL would silently bind a shorter
  // path.
  if (path.find('\0') != std::string::npos)
    return std::unexpected("paths may not contain interior null bytes");
  // Equal length is refused too, since the terminator needs a byte: with Linux's 108-byte field,
  // 107 characters fit.
  if (path.size() >= sizeof address.sun_path)
    return std::unexpected("path must be shorter than SUN_LEN");
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return std::unexpected(os_error_text(errno));
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  // Counts the bytes before the path, the path and its NUL, which the zeroed struct supplies: a
  // 20-character path gives 2 + 20 + 1 = 23.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd, 5) != 0) {
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected(os_error_text(error));
  }
  return AskpassSocket(fd);
}

// The source is left at -1, which the destructor skips, so one object owns the descriptor at a
// time.
AskpassSocket::AskpassSocket(AskpassSocket &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

AskpassSocket &AskpassSocket::operator=(AskpassSocket &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Closes the descriptor only; the socket's file stays on disk until it or its folder is removed.
AskpassSocket::~AskpassSocket() {
  if (fd_ >= 0)
    ::close(fd_);
}

AskpassSocket::Accept AskpassSocket::accept(int &connection) {
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  // An empty queue, a signal or a peer that hung up early is a passing state, and the caller may
  // wait again; other errors, such as running out of descriptors, count as failed.
  if (fd < 0)
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED
               ? Accept::would_block
               : Accept::failed;
  // The folder is private, but the socket still answers only our own user: a password goes
  // nowhere else.
  ucred peer{};
  socklen_t size = sizeof peer;
  // A failed credential query is treated like a stranger. The connection argument is written only
  // on success, so callers must not read it after any other result.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
    ::close(fd);
    return Accept::would_block;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  connection = fd;
  return Accept::connection;
}

std::optional<std::string> read_question(int connection, std::size_t max_bytes,
                                         std::chrono::milliseconds time_limit) {
  using clock = std::chrono::steady_clock;
  // Fixed once on a clock that never jumps, so a peer sending a byte at a time cannot stretch the
  // limit. With 5000 ms allowed and 3000 used, the next poll waits 2000.
  const auto deadline = clock::now() + time_limit;
  std::string question;
  char buffer[8192];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    // Also keeps a negative timeout away from poll, which would wait without end.
    if (left <= 0)
      return std::nullopt;
    pollfd waiting{connection, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return std::nullopt;
    ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::nullopt;
    }
    if (n == 0)
      return question;
    std::string_view chunk(buffer, static_cast<std::size_t>(n));
    if (auto nul = chunk.find('\0'); nul != std::string_view::npos) {
      // The limit counts the bytes before the NUL, not the NUL: with a maximum of 10 and 8 already
      // held, two more pass and three do not. Bytes after the NUL are dropped.
      if (question.size() + nul > max_bytes)
        return std::nullopt;
      question.append(chunk.substr(0, nul));
      return question;
    }
    // Tested before appending, so question never grows beyond max_bytes.
    if (question.size() + chunk.size() > max_bytes)
      return std::nullopt;
    question.append(chunk);
  }
}

void answer_and_close(int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE could end the
    // process.
    ssize_t n = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    // A stream socket may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(connection);
}

std::expected<void, Error> make_fresh_private_folder(const std::filesystem::path &folder) {
  // mkdir checks and creates in one step and fails if the name exists, even as a link. The parent
  // folder must already be there.
  if (::mkdir(folder.c_str(), 0700) != 0)
    return std::unexpected(os_error_text(errno));
  return {};
}

namespace {

// A pid alone can be taken again: a folder older than the process that has its pid now was
// made by one that is gone. The start time is known to the second, hence the margin.
bool made_by_dead_process(pid_t pid, const struct stat &folder) {
  // Signal 0 only tests for existence. A refusal for lack of permission means the pid is in use,
  // so the start time decides.
  if (::kill(pid, 0) != 0 && errno == ESRCH)
    return true;
  const auto started = process_start_ns(static_cast<std::uint64_t>(pid));
  // With no start time to compare, the folder counts as in use and stays.
  if (!started)
    return false;
  constexpr std::uint64_t margin = 5'000'000'000ULL;
  const auto made = static_cast<std::uint64_t>(folder.st_mtim.tv_sec) * 1'000'000'000ULL +
                    static_cast<std::uint64_t>(folder.st_mtim.tv_nsec);
  // A folder dated second 100 is kept if the process started at 103, as 105 is not below 103, and
  // counts as orphaned if it started at 110.
  return made + margin < *started;
}

} // namespace

void remove_orphaned_bridge_folders(const std::filesystem::path &parent, std::string_view prefix) {
  std::error_code ec;
  std::filesystem::directory_iterator it(parent, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix))
      continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const auto dash = rest.find('-');
    // The first non-digit must be the dash: after the prefix "1234-7" passes, "-7" and "12a-7" do
    // not. At most nine digits keeps the number within pid_t, so the conversion below cannot
    // overflow.
    if (dash == 0 || dash == std::string_view::npos ||
        rest.find_first_not_of("0123456789") != dash ||
        rest.substr(dash + 1).find_first_not_of("0123456789") != std::string_view::npos || dash > 9)
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
    // Only our own folders, never through a link, and only once their process is gone: a
    // running instance's bridge stays.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
      continue;
    if (pid == ::getpid() || !made_by_dead_process(pid, st))
      continue;
    // A separate error code, so that one folder that cannot be removed does not end the scan.
    std::error_code removing;
    std::filesystem::remove_all(it->path(), removing);
  }
}

std::filesystem::path runtime_folder() {
  // The user's own runtime folder (mode 0700, on tmpfs) before the shared /tmp: no other user
  // can see that a socket that answers git's questions is there.
  if (const char *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
    std::error_code ec;
    if (std::filesystem::is_directory(xdg, ec))
      return xdg;
  }
  // Reached when the variable is unset, empty or names no folder; /tmp is the last resort if the
  // library finds no temporary folder either.
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : temp;
}

std::expected<std::string, Error> own_executable_path() {
  std::error_code ec;
  // The kernel's link gives the path however the program was started, independent of argv[0] and
  // the working directory.
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    return std::unexpected(os_error_text(ec.value()));
  return path.string();
}

} // namespace selvor::platform
