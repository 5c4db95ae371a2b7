// selvor-probe app send: a request sent from a headless tab, its statuses, ticks and jar.
#include "support/peers.h"
#include "support/run_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The arguments are joined to the command line as they are, so a caller can pass shell
// redirections too. Output that is not JSON makes parse throw, which fails the test.
nlohmann::json probe(const std::string &args) {
  return nlohmann::json::parse(
      support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe app send " + args).out);
}

TEST(ProbeAppSend, PrintsStatusesResponseAndJarOfBothRoads) {
  support::TempDir dir;
  auto file = dir.path() / "request.json";
  support::write_text_file(
      file, nlohmann::json{{"method", "GET"},
                           {"url", support::HttpbinPeer::shared().url("/cookies/set?k=v")}}
                .dump());
  // The same request file goes through both modes, and each must give the same statuses, response
  // and jar.
  for (const char *mode : {"--plain", "--stream"}) {
    auto out = probe(file.string() + " " + mode);
    // An ASSERT, since the lines below read the first and the last status.
    ASSERT_GE(out["statuses"].size(), 2u) << mode;
    EXPECT_EQ(out["statuses"][0]["text"], "Sending request");
    // rfind with position 0 can only match at the start, so 0 means the text begins with this
    // prefix, whatever follows it.
    EXPECT_EQ(out["statuses"].back()["text"].get<std::string>().rfind("Response received: 200", 0),
              0u);
    // httpbin answers /cookies/set with a redirect, so a 200 shows that it was followed.
    EXPECT_EQ(out["response"]["status"], 200);
    ASSERT_EQ(out["jar"].size(), 1u);
    // A jar entry is one line of fields split by tabs, with the cookie's name directly before its
    // value.
    EXPECT_NE(out["jar"][0].get<std::string>().find("\tk\tv"), std::string::npos);
  }
}

TEST(ProbeAppSend, ACancelledSendLeavesNoResponse) {
  support::TempDir dir;
  auto file = dir.path() / "request.json";
  support::write_text_file(
      file,
      nlohmann::json{{"method", "GET"}, {"url", support::HttpbinPeer::shared().url("/delay/1")}}
          .dump());
  // /delay/1 holds the answer back for a second, so the cancel arrives while the request is still
  // waiting.
  auto out = probe(file.string() + " --plain --cancel-after 200");
  EXPECT_EQ(out["statuses"].back()["text"], "Cancelled request");
  EXPECT_TRUE(out["response"].is_null());
}

// Nobody answers a headless send: a file it names is read only when the caller says so.
TEST(ProbeAppSend, ReadsALocalFileOnlyWhenTold) {
  support::TempDir dir;
  auto body = dir.path() / "note.txt";
  support::write_text_file(body, "probe body bytes");
  auto file = dir.path() / "request.json";
  support::write_text_file(file,
                           nlohmann::json{{"method", "POST"},
                                          {"url", support::HttpbinPeer::shared().url("/post")},
                                          {"body_mode", "binary-file"},
                                          {"binary_file", body.string()}}
                               .dump());
  // Without the flag the send ends before there is a response. The redirection drops stderr, so
  // nothing written there can mix with the JSON that probe parses.
  auto refused = probe(file.string() + " --plain 2>/dev/null");
  EXPECT_TRUE(refused["response"].is_null());
  EXPECT_EQ(refused["statuses"].back()["text"],
            "The request was not sent: its local files were not confirmed");
  auto sent = probe(file.string() + " --plain --allow-local-files");
  EXPECT_EQ(sent["response"]["status"], 200);
  // httpbin's /post echoes the body it got, so finding the text proves that the file's content was
  // sent and not just its path.
  EXPECT_NE(sent["response"]["body"].get<std::string>().find("probe body bytes"),
            std::string::npos);
}

} // namespace
