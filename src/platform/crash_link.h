#pragma once

#include "base/error.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::platform {

// Messages between the program and its crash-dump server: an 8-byte header (kind, body
// length, little-endian) and the body.
enum CrashMessageKind : std::uint32_t {
  crash_dump_request = 0,
  crash_dump_written = 1,
  crash_ping = 2,
  crash_pong = 3,
  crash_session_record = 5,
  crash_panic_record = 6,
};

// A fresh 0700 folder for the socket, this process's own while it lives (folders of processes
// that are gone are swept): under XDG_RUNTIME_DIR when set, else under `fallback`.
std::expected<std::filesystem::path, Error>
make_private_socket_folder(const std::filesystem::path &fallback);

// Header and body in one write; why not, when it did not go out whole.
std::expected<void, Error> send_crash_message(int fd, std::uint32_t kind, std::string_view body);
// The kind of the next header (its body is read and dropped); none on failure.
std::optional<std::uint32_t> read_crash_reply(int fd);
// Ends a link that is not kept: nothing more is sent, what the server still sends is read and
// dropped until it closes its end, and the socket is closed, so the server ends at once.
void close_crash_link(int fd);

// Starts `program` with "--crash-handler" and `socket` and connects to it within 10 seconds;
// the connected socket and the server's process id, or why not.
struct CrashServerLink {
  int fd = -1;
  int pid = -1;
};
std::expected<CrashServerLink, Error>
start_crash_server_process(const std::filesystem::path &program,
                           const std::filesystem::path &socket);

// What the server hears from its one client.
struct CrashServerEvents {
  std::function<void(std::uint32_t kind, std::string_view body)> message;
  // A dump request: the client's process id, the request's body; answers whether the dump was
  // written (the client is then told so and the server ends).
  std::function<bool(int client_pid, std::string_view request)> dump;
};

// Listens on `socket` for the parent process only (same user, our parent's id), until the
// client goes away, stays silent for `stale`, does not come within `first_wait`, or a dump
// was asked for.
void serve_crash_client(const std::filesystem::path &socket, const CrashServerEvents &events,
                        std::chrono::milliseconds first_wait, std::chrono::milliseconds stale);

} // namespace selvor::platform
