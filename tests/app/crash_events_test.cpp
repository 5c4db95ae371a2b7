/*
 * Checks both ends of crash reporting without a second process. On the crashing side a recording
 * client shows that the handler pings, reads a reply if the ping went out, and then asks for the
 * dump, once per flag. On the sidecar side messages are fed in by hand to show which records are
 * kept, and a disconnect must stop the server.
 */
#include "app/crash_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvor {
namespace {

// Notes the calls in order and answers from its fields, whose defaults describe a sidecar that
// works. The capture question is not noted, so a switched-off run leaves `calls` empty.
struct RecordingClient : CrashDumpClient {
  bool switched_off = false;
  bool send_ok = true;
  std::optional<std::uint32_t> reply = 3;
  bool dump_written = true;
  std::vector<std::string> calls;

  bool capture_switched_off() const override { return switched_off; }
  bool send_message(std::uint32_t kind, std::span<const std::byte> payload) override {
    calls.push_back("send " + std::to_string(kind) + " " + std::to_string(payload.size()));
    return send_ok;
  }
  std::optional<std::uint32_t> receive_reply_kind() override {
    calls.push_back("receive");
    return reply;
  }
  bool request_dump() override {
    calls.push_back("dump");
    return dump_written;
  }
};

TEST(CrashEvent, PingsThenAsksForTheDumpOnce) {
  struct Case {
    const char *name;
    bool switched_off, send_ok;
    std::optional<std::uint32_t> reply;
    bool dump_written;
    bool handled;
    std::vector<std::string> calls;
  };
  // The result follows the dump alone: a wrong or absent reply and even a failed ping still lead
  // to "dump". "send 2 0" is a message of kind 2 with an empty payload.
  const std::vector<Case> cases = {
      {"the sidecar answers and writes",
       false,
       true,
       3u,
       true,
       true,
       {"send 2 0", "receive", "dump"}},
      {"a wrong reply is passed over",
       false,
       true,
       7u,
       true,
       true,
       {"send 2 0", "receive", "dump"}},
      {"no reply is passed over",
       false,
       true,
       std::nullopt,
       true,
       true,
       {"send 2 0", "receive", "dump"}},
      {"a failed ping reads no reply", false, false, 3u, true, true, {"send 2 0", "dump"}},
      {"no dump confirmed", false, true, 3u, false, false, {"send 2 0", "receive", "dump"}},
      {"capture switched off", true, true, 3u, true, false, {}},
  };
  for (const auto &c : cases) {
    RecordingClient client;
    client.switched_off = c.switched_off;
    client.send_ok = c.send_ok;
    client.reply = c.reply;
    client.dump_written = c.dump_written;
    std::atomic<bool> handled{false};
    EXPECT_EQ(on_crash_event(client, handled), c.handled) << c.name;
    EXPECT_EQ(client.calls, c.calls) << c.name;
    // The flag is set in every row, also when capture is off or no dump was written.
    EXPECT_TRUE(handled) << c.name;
  }
}

TEST(CrashEvent, ASecondCallAnswersHandledWithoutTheSidecar) {
  RecordingClient client;
  // The first call fails, so the true answer of the second comes from the flag and not from a
  // written dump.
  client.dump_written = false;
  std::atomic<bool> handled{false};
  EXPECT_FALSE(on_crash_event(client, handled));
  client.calls.clear();
  EXPECT_TRUE(on_crash_event(client, handled));
  EXPECT_TRUE(client.calls.empty());
}

TEST(CrashSidecar, RecordsReplaceTheKeptOnesOnlyWhenTheyRead) {
  struct Step {
    std::uint32_t kind;
    const char *payload;
    const char *session; // what is kept afterwards, "" for none
    const char *panic;
  };
  // The rows share one set of records, so each starts from what the one before left. Whitespace
  // after the object is accepted; more text, a second object, a non-object or an unknown kind
  // leaves the kept record alone.
  const std::vector<Step> steps = {
      {1, R"({"release":"a"})", "a", ""},
      {2, "{\"message\":\"boom\"}\n\t ", "a", "boom"},
      {1, R"({"release":"b"} trailing)", "a", "boom"},
      {1, R"({"release":"c"}{})", "a", "boom"},
      {1, "not json", "a", "boom"},
      {1, "[1]", "a", "boom"},
      {3, R"({"release":"d"})", "a", "boom"},
      {1, R"({"release":"e"})", "e", "boom"},
  };
  CrashSidecarRecords records;
  for (const auto &s : steps) {
    on_crash_client_message(records, s.kind, s.payload);
    const JsonValue *release = records.session ? records.session->find("release") : nullptr;
    const JsonValue *message = records.panic ? records.panic->find("message") : nullptr;
    EXPECT_EQ(release ? release->text() : "", s.session) << s.payload;
    EXPECT_EQ(message ? message->text() : "", s.panic) << s.payload;
  }
}

TEST(CrashSidecar, ADisconnectStopsTheServer) {
  struct Server : CrashSidecarServer {
    int stops = 0;
    void stop_serving() override { ++stops; }
  } server;
  std::atomic<bool> stop{false};
  on_crash_client_disconnected(stop, server);
  EXPECT_TRUE(stop);
  EXPECT_EQ(server.stops, 1);
}

} // namespace
} // namespace selvor
