/*
 * Finds, signals, starts and checks processes through /proc, kill and posix_spawn, and renames
 * files durably. A process is matched by the file its /proc exe link points to, and the same link
 * tells a live process from a zombie. A started child is not waited for, so process_alive also
 * reaps it when asked after its end.
 */
#include "platform/program_instances.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace selvor::platform {
namespace fs = std::filesystem;

std::vector<int> processes_running(const fs::path &executable) {
  std::vector<int> found;
  std::error_code ec;
  // The exe link holds a resolved path, so the wanted one is resolved too; a path through a
  // symlink would otherwise match nothing.
  auto wanted = fs::weakly_canonical(executable, ec);
  const int me = static_cast<int>(::getpid());
  const uid_t uid = ::getuid();
  for (const auto &entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    int pid = std::stoi(name);
    struct stat st {};
    // A process that ended since the folder was listed fails the stat and is skipped.
    if (pid == me || ::stat(entry.path().c_str(), &st) != 0 || st.st_uid != uid)
      continue;
    std::error_code link_ec;
    auto exe = fs::read_symlink(entry.path() / "exe", link_ec);
    if (!link_ec && exe == wanted)
      found.push_back(pid);
  }
  return found;
}

void ask_process_to_end(int pid) { ::kill(pid, SIGTERM); }

bool process_alive(int pid) {
  // A child of ours that ended is reaped here, so it stops counting as alive.
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == pid)
    return false;
  // Signal 0 delivers nothing and only tests; EPERM means the process exists but may not be
  // signalled by this user.
  if (::kill(pid, 0) != 0)
    return errno == EPERM;
  // A zombie has no program file any more.
  std::error_code ec;
  (void)fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", ec);
  return !ec;
}

std::error_code start_detached(const fs::path &program, const std::vector<std::string> &args) {
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char *> argv;
  argv.reserve(all.size() + 1);
  // The pointers lead into the strings of `all`, which is complete before the first is taken and
  // outlives the spawn.
  for (auto &a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  return rc == 0 ? std::error_code{} : std::error_code(rc, std::system_category());
}

namespace {

std::error_code sync_folder(const fs::path &folder) {
  // A bare file name has an empty parent path, which stands for the working folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return {errno, std::system_category()};
  int rc = ::fsync(fd);
  // Kept before close, which may overwrite errno.
  int err = errno;
  ::close(fd);
  return rc == 0 ? std::error_code{} : std::error_code(err, std::system_category());
}

} // namespace

std::error_code rename_durably(const fs::path &from, const fs::path &to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    return {errno, std::system_category()};
  // The rename has already happened here, so an error from a flush does not mean the file is still
  // at `from`.
  if (auto ec = sync_folder(to.parent_path()))
    return ec;
  if (from.parent_path() != to.parent_path())
    return sync_folder(from.parent_path());
  return {};
}

} // namespace selvor::platform
