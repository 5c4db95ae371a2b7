/*
 * Moves an item to a trash folder by rename and writes the record from which it can be restored.
 * move_to_trash picks the folder: the home trash when it shares a device with the item's parent,
 * else a per-user folder at the top of the item's volume. move_into then claims a name through the
 * info file and moves the item. Nothing is copied, and rename cannot cross devices, which is why
 * the choice of folder matters.
 */
#include "platform/trash.h"

#include "platform/environment.h"
#include "platform/file_url.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvor::platform {
namespace fs = std::filesystem;
namespace {

std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::optional<fs::path> home_trash() {
  if (auto v = environment_value("XDG_DATA_HOME"))
    return fs::path(*v) / "Trash";
  if (auto v = environment_value("HOME"))
    return fs::path(*v) / ".local" / "share" / "Trash";
  return std::nullopt;
}

// A failed stat counts as different devices: it ends the climb in volume_top and turns
// move_to_trash away from the home trash.
bool same_device(const fs::path &a, const fs::path &b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The highest folder above the item that is still on its volume.
fs::path volume_top(const fs::path &item) {
  fs::path top = item.parent_path();
  // With a volume mounted at /mnt/usb, the item /mnt/usb/a/b.txt starts the climb at /mnt/usb/a
  // and ends it at /mnt/usb, whose parent is on another device.
  while (top.has_parent_path() && top.parent_path() != top && same_device(top.parent_path(), top))
    top = top.parent_path();
  return top;
}

// Reserves a name in the trash by creating its info file exclusively, then moves the item.
std::expected<void, Error> move_into(const fs::path &trash, const fs::path &item,
                                     const std::string &recorded_path) {
  std::error_code ec;
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);
  ::chmod(trash.c_str(), 0700);
  const std::string base = item.filename().string();
  for (int n = 1; n < 10000; ++n) {
    // The first try keeps the item's own name; later ones give "a.txt.2", "a.txt.3" and so on.
    const std::string name = n == 1 ? base : fmt::format("{}.{}", base, n);
    const fs::path info = trash / "info" / (name + ".trashinfo");
    // O_EXCL makes the claim atomic: of two programs trashing the same name at once, one gets
    // EEXIST and tries the next number.
    const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST)
        continue;
      return std::unexpected(Error(std::strerror(errno)));
    }
    const std::string text = fmt::format("[Trash Info]\nPath={}\nDeletionDate={}\n",
                                         url_path(recorded_path), local_time_now());
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (written && ::rename(item.c_str(), (trash / "files" / name).c_str()) == 0)
      return {};
    // Taken before unlink, which may overwrite errno. A short write sets no errno, so a failed
    // record is reported as EIO.
    const int failure = written ? errno : EIO;
    ::unlink(info.c_str());
    return std::unexpected(Error(std::strerror(failure)));
  }
  return std::unexpected(Error("no free name in the trash"));
}

} // namespace

std::expected<void, Error> move_to_trash(const fs::path &item) {
  std::error_code ec;
  fs::path absolute = fs::absolute(item, ec).lexically_normal();
  // "sub/" (git lists a nested repository so) is the folder itself, with its own name.
  if (absolute.filename().empty() && absolute.has_relative_path())
    absolute = absolute.parent_path();
  // symlink_status looks at the link itself, so a symlink whose target is gone can still be
  // trashed.
  if (ec || absolute.filename().empty() || !fs::exists(fs::symlink_status(absolute, ec)))
    return std::unexpected(Error(std::strerror(ENOENT)));
  const auto home = home_trash();
  if (home) {
    fs::create_directories(*home, ec);
    // The parent is compared because stat follows links: a symlink would be judged by its target's
    // device, while rename moves the link.
    if (same_device(*home, absolute.parent_path()))
      return move_into(*home, absolute, absolute.string());
  }
  // Another volume: its own trash at the top, with the path recorded relative to that top.
  const fs::path top = volume_top(absolute);
  const fs::path trash = top / fmt::format(".Trash-{}", ::getuid());
  // An item /mnt/usb/a/b.txt is recorded as a/b.txt, which still holds when the volume is mounted
  // elsewhere.
  return move_into(trash, absolute, absolute.lexically_relative(top).string());
}

} // namespace selvor::platform
