#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace selvor::platform {

// Why a file could not be replaced: the system's error and the text to show.
struct FileWriteError {
  std::error_code code;
  std::string message;
};

enum class WriteOutcome { written, unchanged };

// Who may read what the writer makes.
enum class FileAccess {
  // The data folder's own files: 0600 in folders of mode 0700, whatever was there before.
  private_to_user,
  // The user's files (a linked folder, a file they chose): a replaced file keeps its mode and,
  // where the system allows, its owner; a new file or folder gets the umask's default.
  as_user_default,
};

// Replaces a file in one step: a temporary file beside it (created exclusively), written,
// flushed to the device and renamed over the target, then the folder is flushed. The target
// keeps its old content on any failure. A file that already holds exactly `bytes` is left
// alone. A symbolic link at the path is replaced, never written through. The first write into
// a folder removes the temporary files that writers no longer running left in it.
// `moved_from`: a new file that takes the place of that one (a rename) gets its mode and owner,
// as a replaced file keeps its own.
std::expected<WriteOutcome, FileWriteError>
write_file_atomically(const std::filesystem::path &path, std::string_view bytes,
                      FileAccess access = FileAccess::private_to_user,
                      const std::filesystem::path *moved_from = nullptr);

// Removes the temporary files (".NAME.tmp-PID-NANOS-SEQ") of writers that are no longer
// running from `folder`, and from the folders below it when `recursive`: the process is gone,
// or it started after the file was made (its id was reused). Files of running writers, links
// and anything else stay. The paths removed.
std::vector<std::filesystem::path> remove_stale_temp_files(const std::filesystem::path &folder,
                                                           bool recursive);

// "." + name + ".tmp-" + process id + "-" + nanoseconds + "-" + sequence, in the target's
// folder; "managed-file" stands for a name that is not plain text.
std::filesystem::path atomic_temp_path(const std::filesystem::path &target);

// Where an unreadable file is kept: "<file>.unreadable", else ".unreadable-2", "-3", ...
std::filesystem::path aside_path(const std::filesystem::path &file);
// Moves the file there; the new path.
std::expected<std::filesystem::path, FileWriteError> move_aside(const std::filesystem::path &file);

} // namespace selvor::platform
