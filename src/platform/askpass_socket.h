#pragma once

#include "base/error.h"

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::platform {

// The listening end of a password bridge: a Unix-domain stream socket, never inherited by
// children, that answers only processes of this user.
class AskpassSocket {
public:
  // Binds and listens (backlog 5, non-blocking). Errors: the system's text, or "path must be
  // shorter than SUN_LEN" / "paths may not contain interior null bytes".
  static std::expected<AskpassSocket, Error> listen(const std::string &path);
  AskpassSocket(AskpassSocket &&other) noexcept;
  AskpassSocket &operator=(AskpassSocket &&other) noexcept;
  AskpassSocket(const AskpassSocket &) = delete;
  AskpassSocket &operator=(const AskpassSocket &) = delete;
  ~AskpassSocket();

  enum class Accept { connection, would_block, failed };
  // One waiting connection of a peer with our own user id, switched to blocking mode;
  // another user's connection is closed unanswered and counts as none waiting.
  Accept accept(int &connection);

private:
  explicit AskpassSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The bytes before the first NUL, or all bytes when the peer ends without one; none on a read
// error, or when `max_bytes` came without an end or `time_limit` passed first.
std::optional<std::string> read_question(int connection, std::size_t max_bytes,
                                         std::chrono::milliseconds time_limit);
// Writes all of `bytes` (a write error stops it) and closes the connection.
void answer_and_close(int connection, std::string_view bytes);

// A new folder of mode 0700 that did not exist before; the system's text when it cannot be
// made (an existing folder is refused, never reused).
std::expected<void, Error> make_fresh_private_folder(const std::filesystem::path &folder);
// Removes the folders in `parent` named `prefix` + a process id + "-" + a counter that belong to
// this user and whose process is gone: what a killed run left behind.
void remove_orphaned_bridge_folders(const std::filesystem::path &parent, std::string_view prefix);
// Where the bridge's folder goes: $XDG_RUNTIME_DIR when it is a folder, else the system's
// temporary folder.
std::filesystem::path runtime_folder();
// The running executable's path.
std::expected<std::string, Error> own_executable_path();

} // namespace selvor::platform
