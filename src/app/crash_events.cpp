/*
 * Covers both sides of a crash: the client asks the sidecar for a dump, and the sidecar stores the
 * session and panic records sent to it.
 */
#include "app/crash_events.h"

#include "domain/json/reader.h"

namespace selvor {

bool on_crash_event(CrashDumpClient &client) {
  static std::atomic<bool> handled{false};
  return on_crash_event(client, handled);
}

bool on_crash_event(CrashDumpClient &client, std::atomic<bool> &handled) {
  // The first caller alone goes on; later ones return true at once, whatever the first one's
  // outcome.
  if (handled.exchange(true))
    return true;
  if (client.capture_switched_off())
    return false;
  // A failed ping, or a reply that is no pong, does not keep the sidecar from writing the dump.
  if (client.send_message(crash_ping_message, {}))
    (void)client.receive_reply_kind();
  return client.request_dump();
}

void on_crash_client_message(CrashSidecarRecords &records, std::uint32_t kind,
                             std::string_view payload) {
  if (kind != crash_session_message && kind != crash_panic_message)
    return;
  auto record = parse_json(payload);
  if (!record || !record->is_object())
    return;
  // Parsing is done before locking, so the lock covers just the replacement.
  std::lock_guard hold(records.lock);
  (kind == crash_session_message ? records.session : records.panic) = std::move(*record);
}

void on_crash_client_disconnected(std::atomic<bool> &stop, CrashSidecarServer &server) {
  stop.store(true);
  server.stop_serving();
}

} // namespace selvor
