#include "platform/atomic_file.h"
#include "platform/process_id.h"

#include "base/read_file.h"
#include "base/try.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>

namespace selvor::platform {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> temp_file_sequence{0};

FileWriteError os_error(int error) {
  const std::error_code code(error, std::system_category());
  return {code, code.message() + " (os error " + std::to_string(error) + ")"};
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size())
      return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2)
        return false;
    i += n;
  }
  return true;
}

// The current bytes equal `bytes`; a symbolic link never counts as equal.
bool holds(const fs::path &path, std::string_view bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != bytes.size())
    return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  std::string current(bytes.size(), '\0');
  std::size_t done = 0;
  while (done < current.size()) {
    const ssize_t n = ::read(fd, current.data() + done, current.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  char extra = 0;
  const bool at_end = done == current.size() && ::read(fd, &extra, 1) == 0;
  ::close(fd);
  return at_end && current == bytes;
}

std::expected<void, FileWriteError> make_folders(const fs::path &folder, ::mode_t mode) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode))
      return {};
    return std::unexpected(os_error(ENOTDIR));
  }
  if (folder.has_parent_path() && folder.parent_path() != folder)
    if (auto up = make_folders(folder.parent_path(), mode); !up)
      return up;
  if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
    return std::unexpected(os_error(errno));
  return {};
}

void sync_folder(const fs::path &folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.empty() || text.size() > 20)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

struct TempName {
  std::uint64_t pid = 0;
  std::uint64_t nanos = 0;
};

// ".NAME.tmp-PID-NANOS-SEQ", as `atomic_temp_path` makes them.
std::optional<TempName> parse_temp_name(std::string_view name) {
  const auto at = name.rfind(".tmp-");
  if (name.size() < 2 || name.front() != '.' || at == std::string_view::npos || at < 2)
    return std::nullopt;
  std::string_view rest = name.substr(at + 5);
  std::uint64_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto dash = i < 2 ? rest.find('-') : rest.size();
    if (dash == std::string_view::npos)
      return std::nullopt;
    auto value = decimal(rest.substr(0, dash));
    if (!value)
      return std::nullopt;
    parts[i] = *value;
    rest = i < 2 ? rest.substr(dash + 1) : std::string_view();
  }
  return TempName{parts[0], parts[1]};
}

std::optional<std::uint64_t> boot_time_seconds() {
  std::ifstream in("/proc/stat");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("btime "))
      return decimal(line.substr(6));
  return std::nullopt;
}

// A process as /proc shows it: whether it can still write, and when it started, in
// nanoseconds since 1970 (whole seconds precise).
struct ProcessSeen {
  bool listed = false;
  // Killed or ended: a zombie, or its exit under way. It writes nothing any more.
  bool ending = false;
  std::optional<std::uint64_t> started;
};

// The fields of one /proc stat text after the command's ")": the 3rd is the state, the 9th
// the kernel's flags, the 22nd the start time.
std::vector<std::string> stat_fields(const std::string &stat) {
  std::vector<std::string> out;
  const auto close = stat.rfind(')');
  if (close == std::string::npos)
    return out;
  std::istringstream fields(stat.substr(close + 1));
  for (std::string field; out.size() < 20 && fields >> field;)
    out.push_back(std::move(field));
  return out;
}

// A thread that is a zombie, dead, or has begun its exit (the kernel's PF_EXITING).
bool thread_ending(const std::vector<std::string> &fields) {
  constexpr std::uint64_t exiting_flag = 0x4;
  if (fields.size() < 7)
    return false;
  return fields[0] == "Z" || fields[0] == "X" || fields[0] == "x" ||
         (decimal(fields[6]).value_or(0) & exiting_flag) != 0;
}

ProcessSeen look_at_process(std::uint64_t pid) {
  ProcessSeen seen;
  const fs::path proc = "/proc/" + std::to_string(pid);
  const auto text = whole_file_if_readable(proc / "stat");
  seen.listed = text.has_value();
  if (!seen.listed)
    return seen;
  const auto fields = stat_fields(*text);
  if (fields.size() >= 20) {
    const auto ticks = decimal(fields[19]);
    const auto boot = boot_time_seconds();
    const long per_second = ::sysconf(_SC_CLK_TCK);
    if (ticks && boot && per_second > 0)
      seen.started = (*boot * 1000000000ULL) +
                     (*ticks * 1000000000ULL / static_cast<std::uint64_t>(per_second));
  }
  // Every thread, not the first alone: a process whose first thread ended may still write.
  seen.ending = thread_ending(fields);
  std::error_code ec;
  for (fs::directory_iterator it(proc / "task", ec), end; seen.ending && !ec && it != end;
       it.increment(ec))
    if (const auto task = whole_file_if_readable(it->path() / "stat"))
      seen.ending = thread_ending(stat_fields(*task));
  return seen;
}

bool is_stale(const TempName &name) {
  const ProcessSeen seen = look_at_process(name.pid);
  // A process this one may not look at (another user's, where /proc hides them) still runs.
  if (!seen.listed)
    return name.pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max()) ||
           (::kill(static_cast<pid_t>(name.pid), 0) != 0 && errno == ESRCH);
  // A killed writer lingers until its exit is over and its parent reaps it.
  if (seen.ending)
    return true;
  // A process whose id was taken again: the file is older than it. The start time is known to
  // the second only, so a margin keeps a file of the running writer from ever being taken.
  constexpr std::uint64_t margin = 5'000'000'000ULL;
  return seen.started && name.nanos + margin < *seen.started;
}

void sweep_once(const fs::path &folder) {
  // Never destroyed: writer threads may still write while the process ends.
  static auto *mutex = new std::mutex;
  static auto *swept = new std::set<fs::path>;
  {
    std::lock_guard lock(*mutex);
    if (!swept->insert(folder).second)
      return;
  }
  remove_stale_temp_files(folder, false);
}

} // namespace

std::optional<std::uint64_t> process_start_ns(std::uint64_t pid) {
  const ProcessSeen seen = look_at_process(pid);
  return seen.listed && !seen.ending ? seen.started : std::nullopt;
}

std::vector<fs::path> remove_stale_temp_files(const fs::path &folder, bool recursive) {
  std::vector<fs::path> removed;
  std::error_code ec;
  auto visit = [&](const fs::directory_entry &entry) {
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec) || entry.is_symlink(entry_ec))
      return;
    const auto name = parse_temp_name(entry.path().filename().native());
    if (name && is_stale(*name) && ::unlink(entry.path().c_str()) == 0)
      removed.push_back(entry.path());
  };
  if (recursive) {
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
      // No writer of ours writes into a repository's own store or a package tree.
      const auto name = it->path().filename();
      std::error_code dir_ec;
      if ((name == ".git" || name == "node_modules") && it->is_directory(dir_ec)) {
        it.disable_recursion_pending();
        continue;
      }
      visit(*it);
    }
  } else {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      visit(*it);
  }
  return removed;
}

fs::path atomic_temp_path(const fs::path &target) {
  std::string name = target.filename().string();
  if (name.empty() || name == "." || name == ".." || !valid_utf8(name))
    name = "managed-file";
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  const std::uint64_t sequence = temp_file_sequence.fetch_add(1);
  return target.parent_path() / ("." + name + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(nanos) + "-" + std::to_string(sequence));
}

std::expected<WriteOutcome, FileWriteError> write_file_atomically(const fs::path &path,
                                                                  std::string_view bytes,
                                                                  FileAccess access,
                                                                  const fs::path *moved_from) {
  const fs::path parent = path.parent_path();
  if (holds(path, bytes)) {
    // A writer killed after its rename left a temporary file that no later change may come
    // to remove: a save that finds nothing to write still sweeps the folder.
    if (!parent.empty())
      sweep_once(parent);
    return WriteOutcome::unchanged;
  }
  if (parent.empty() || !path.has_filename() || path.filename() == ".." || path.filename() == ".")
    return std::unexpected(FileWriteError{std::make_error_code(std::errc::invalid_argument),
                                          "managed path has no parent: " + path.string()});
  const bool private_file = access == FileAccess::private_to_user;
  // The umask applies to what is made with the wider modes.
  SELVOR_TRY(make_folders(parent, private_file ? 0700 : 0777));
  sweep_once(parent);
  struct stat replaced {};
  auto regular = [&](const fs::path &p) {
    return ::lstat(p.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  };
  const bool keeps_mode = !private_file && (regular(path) || (moved_from && regular(*moved_from)));
  const fs::path temp = atomic_temp_path(path);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        private_file || keeps_mode ? 0600 : 0666);
  if (fd < 0) {
    // Nothing is removed: with O_EXCL the name that could not be made is most often another
    // writer's temporary file, and removing it would break that writer's replace.
    auto error = os_error(errno);
    return std::unexpected(error);
  }
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return std::unexpected(os_error(error));
  };
  if (keeps_mode) {
    // The owner first: changing it may clear the set-id bits that the mode then restores.
    // Only the system's administrator may give a file away; anyone else keeps it as theirs.
    if (replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid()) {
      [[maybe_unused]] const int owned = ::fchown(fd, replaced.st_uid, replaced.st_gid);
    }
    if (::fchmod(fd, replaced.st_mode & 07777) != 0)
      return fail(errno);
  }
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0)
    return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(os_error(error));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return std::unexpected(os_error(error));
  }
  sync_folder(parent);
  return WriteOutcome::written;
}

fs::path aside_path(const fs::path &file) {
  fs::path candidate = file;
  candidate += ".unreadable";
  std::error_code ec;
  for (int i = 2; fs::exists(fs::symlink_status(candidate, ec)); ++i) {
    candidate = file;
    candidate += ".unreadable-" + std::to_string(i);
  }
  return candidate;
}

std::expected<fs::path, FileWriteError> move_aside(const fs::path &file) {
  const fs::path aside = aside_path(file);
  // A hard link first, so the name is never taken over by a race; then the old name goes.
  if (::link(file.c_str(), aside.c_str()) != 0) {
    if (::rename(file.c_str(), aside.c_str()) != 0)
      return std::unexpected(os_error(errno));
    return aside;
  }
  ::unlink(file.c_str());
  sync_folder(file.parent_path());
  return aside;
}

} // namespace selvor::platform
