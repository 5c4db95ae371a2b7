#pragma once

#include "domain/json/value.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace selvor {

// Message kinds between the application and its crash sidecar.
inline constexpr std::uint32_t crash_session_message = 1;
inline constexpr std::uint32_t crash_panic_message = 2;
inline constexpr std::uint32_t crash_ping_message = 2;

// The application's open connection to its crash sidecar, as crash capture keeps it.
class CrashDumpClient {
public:
  virtual ~CrashDumpClient() = default;
  // Crash capture was switched off for this process.
  virtual bool capture_switched_off() const = 0;
  virtual bool send_message(std::uint32_t kind, std::span<const std::byte> payload) = 0;
  // The kind of the 8-byte reply; none when it could not be read.
  virtual std::optional<std::uint32_t> receive_reply_kind() = 0;
  // Asks the sidecar for a dump of this crash; true once it confirmed one.
  virtual bool request_dump() = 0;
};

// The crash callback: true when the sidecar wrote a dump. Only the first call of the process
// does anything (later ones answer handled at once); it allocates nothing.
bool on_crash_event(CrashDumpClient &client);
// The same with its own already-handled flag.
bool on_crash_event(CrashDumpClient &client, std::atomic<bool> &handled);

// What the sidecar keeps for the next dump: the last session and panic records it was sent.
struct CrashSidecarRecords {
  std::mutex lock;
  std::optional<JsonValue> session;
  std::optional<JsonValue> panic;
};

// The server the sidecar runs, as its handlers need it.
class CrashSidecarServer {
public:
  virtual ~CrashSidecarServer() = default;
  virtual void stop_serving() = 0;
};

// A client message: a session (1) or panic (2) record that is one JSON object, white space
// after it allowed, replaces the one kept; anything else is ignored.
void on_crash_client_message(CrashSidecarRecords &records, std::uint32_t kind,
                             std::string_view payload);
// The client went away: the sidecar stops.
void on_crash_client_disconnected(std::atomic<bool> &stop, CrashSidecarServer &server);

} // namespace selvor
