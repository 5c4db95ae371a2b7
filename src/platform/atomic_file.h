#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace selvor::platform {

// Why a file could not be replaced: the system's error and the text to show.
struct FileWriteError {
  std::error_code code;
  std::string message;
};

enum class WriteOutcome { written, unchanged };

// Replaces a file in one step: a temporary file beside it (mode 0600, created exclusively),
// written, flushed to the device and renamed over the target, then the folder is flushed.
// The target keeps its old content on any failure. A file that already holds exactly `bytes`
// is left alone. A symbolic link at the path is replaced, never written through. Missing
// folders are created with mode 0700.
std::expected<WriteOutcome, FileWriteError> write_file_atomically(const std::filesystem::path &path,
                                                                  std::string_view bytes);

// "." + name + ".tmp-" + process id + "-" + nanoseconds + "-" + sequence, in the target's
// folder; "managed-file" stands for a name that is not plain text.
std::filesystem::path atomic_temp_path(const std::filesystem::path &target);

// Where an unreadable file is kept: "<file>.unreadable", else ".unreadable-2", "-3", ...
std::filesystem::path aside_path(const std::filesystem::path &file);
// Moves the file there; the new path.
std::expected<std::filesystem::path, FileWriteError> move_aside(const std::filesystem::path &file);

} // namespace selvor::platform
