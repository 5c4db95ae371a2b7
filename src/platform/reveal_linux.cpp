/*
 * Makes the path absolute and normal, offers it to the file manager over D-Bus as a file URL, and
 * hands the plain path to xdg-open when that fails.
 */
#include "platform/reveal.h"

#include "platform/file_url.h"
#include "platform/program_runs.h"

namespace selvor::platform {

bool reveal_in_file_manager(const std::filesystem::path &item) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(item, ec);
  if (ec)
    absolute = item;
  absolute = absolute.lexically_normal();
  // Commas would split the array of dbus-send's argument: url_path escapes them.
  const std::string url = "file://" + url_path(absolute.string());
  // With --print-reply dbus-send waits for the answer, at most 2000 ms, so its exit status tells
  // whether the call was taken.
  if (program_runs("dbus-send",
                   {"--session", "--print-reply", "--reply-timeout=2000",
                    "--dest=org.freedesktop.FileManager1", "--type=method_call",
                    "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                    "array:string:" + url, "string:"}))
    return true;
  return program_runs("xdg-open", {absolute.string()});
}

} // namespace selvor::platform
