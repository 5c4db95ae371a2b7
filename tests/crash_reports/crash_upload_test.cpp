/*
 * Drives upload_crash_reports against a local recording server and a temporary folder, then checks
 * both what was posted and which files are left on disk. Each report is a .dmp and a .json sharing
 * one stem, written by put() from the record that record() builds. The server is given its status
 * replies up front, and the requests it kept are read back after the upload returns. The last test
 * needs no server: it checks that records and session info survive a round trip through JSON and
 * that malformed text is refused.
 */
#include "crash_reports/crash_upload.h"
#include "domain/crash/crash_record.h"
#include "support/process.h"
#include "support/recording_server.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace selvor::crash {
namespace {
namespace fs = std::filesystem;

// The panic message carries a token and a URL on purpose, so that a test can see both masked in
// the posted body.
CrashRecord record(const std::string &id) {
  return {{id, "0.1.1", "selvor", "stable", std::string(40, 'a')},
          PanicInfo{"token=abc123 at https://x.example/y", "src/app/a.cpp:12"},
          std::nullopt,
          "linux",
          "x86_64"};
}

// The record is taken as raw text, not as a CrashRecord, so a test can also store JSON that does
// not parse.
void put(const fs::path &folder, const std::string &id, const std::string &record_text,
         const std::string &dump = "MDMP-bytes") {
  fs::create_directories(folder);
  support::write_text_file(folder / (id + ".dmp"), dump);
  support::write_text_file(folder / (id + ".json"), record_text);
}

// The text parts of a multipart body, by name in order, and the file part's bytes.
std::vector<std::string> part_names(const std::string &body) {
  std::vector<std::string> names;
  for (std::size_t at = body.find("name=\""); at != std::string::npos;
       at = body.find("name=\"", at + 1)) {
    // The search also hits the tail of filename="...", where the character before is 'e'. A real
    // name parameter follows "; ", so only a hit after a space counts.
    if (at > 0 && body[at - 1] != ' ')
      continue;
    auto end = body.find('"', at + 6);
    names.push_back(body.substr(at + 6, end - at - 6));
  }
  return names;
}

TEST(CrashUpload, PostsEachReportInPathOrderAndStopsAtARefusal) {
  support::TempDir dir;
  auto folder = dir.path() / "crashes";
  // Written out of order, so that sending a first shows sorting and not the order of creation.
  for (const char *id : {"b", "a", "c"})
    put(folder, id, crash_record_json(record(id)));
  // a gets the 200 and b the 413. Two requests for three reports show that c was not tried after
  // the refusal.
  support::RecordingServer server({200, 413});
  auto sent = upload_crash_reports(folder, server.url("/api/1/minidump/?sentry_key=k"));
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message, "upload rejected with 413 Payload Too Large");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(fs::exists(folder / "a.dmp"));
  EXPECT_FALSE(fs::exists(folder / "a.json"));
  for (const char *kept : {"b.dmp", "b.json", "c.dmp", "c.json"})
    EXPECT_TRUE(fs::exists(folder / kept)) << kept;

  const auto &[type, body] = requests[0];
  ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
  EXPECT_EQ(part_names(body),
            (std::vector<std::string>{"sentry[tags][channel]", "sentry[tags][version]",
                                      "sentry[tags][binary]", "sentry[release]", "platform",
                                      "sentry[logentry][formatted]", "sentry[tags][panic_location]",
                                      "upload_file_minidump"}));
  EXPECT_NE(body.find("\r\n\r\ntoken=<redacted> at <url>\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\r\n\r\nsrc/app/a.cpp:12\r\n"), std::string::npos);
  EXPECT_NE(body.find("filename=\"minidump.dmp\"\r\nContent-Type: application/octet-stream\r\n"
                      "\r\nMDMP-bytes\r\n"),
            std::string::npos);
  EXPECT_EQ(body.find("linux"), std::string::npos) << "os and arch are not sent";
}

TEST(CrashUpload, WhatIsSentKeptOrDeleted) {
  support::TempDir dir;
  auto folder = dir.path() / "crashes";
  // The stored commit_sha is not a hash: this report is neither sent nor deleted, and the upload
  // as a whole still succeeds.
  auto no_sha = record("n");
  no_sha.session.commit_sha = "no sha";
  auto plain = record("p");
  plain.panic.reset();
  plain.minidump_error = "could not read /home/alice/x";
  put(folder, "broken", "{not json");
  put(folder, "n", crash_record_json(no_sha));
  // An empty dump does not hold a report back: p is the one report sent, and its file part is
  // still there.
  put(folder, "p", crash_record_json(plain), "");
  fs::create_directories(folder);
  support::write_text_file(folder / "lone.dmp", "x");
  support::write_text_file(folder / "old.dmp", "x");
  support::write_text_file(folder / "old.json", crash_record_json(record("old")));
  // Only the dump is aged, to 31 days. The record beside it is valid, so age alone explains why
  // the pair goes without being posted.
  fs::last_write_time(folder / "old.dmp",
                      fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));

  support::RecordingServer server({200});
  auto sent = upload_crash_reports(folder, server.url("/up"));
  ASSERT_TRUE(sent) << sent.error().message;
  EXPECT_EQ(*sent, 1u);
  for (const char *gone : {"broken.dmp", "broken.json", "p.dmp", "p.json", "old.dmp", "old.json"})
    EXPECT_FALSE(fs::exists(folder / gone)) << gone;
  for (const char *kept : {"n.dmp", "n.json", "lone.dmp"})
    EXPECT_TRUE(fs::exists(folder / kept)) << kept;
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // With no panic, the logentry and panic_location parts are left out, and the minidump error
  // takes their place before the file.
  EXPECT_EQ(part_names(requests[0].second),
            (std::vector<std::string>{"sentry[tags][channel]", "sentry[tags][version]",
                                      "sentry[tags][binary]", "sentry[release]", "platform",
                                      "sentry[extra][minidump_error]", "upload_file_minidump"}));
  EXPECT_NE(requests[0].second.find("could not read /home/<user>/x"), std::string::npos);

  // A folder that does not exist counts as success, not as an error.
  EXPECT_TRUE(upload_crash_reports(dir.path() / "missing", server.url("/up")));
}

TEST(CrashRecord, RecordsReadBackAndRefuseWrongFields) {
  auto r = record("id-1");
  auto text = crash_record_json(r);
  // The 24 characters run through the closing quote of "session_id", which pins session as the
  // first field and session_id as the first within it.
  EXPECT_EQ(text.substr(0, 24), R"({"session":{"session_id")");
  auto back = read_crash_record("  " + text + "\n");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->panic->location, "src/app/a.cpp:12");
  EXPECT_FALSE(back->minidump_error);
  // In turn: a session without its fields, a number where os needs a string, an array instead of
  // an object, and empty text.
  for (const char *bad : {R"({"session":{},"os":"linux","arch":"x86_64"})",
                          R"({"session":{"session_id":"a","version":"v","binary":"b",)"
                          R"("release_channel":"c","commit_sha":"d"},"os":1,"arch":"x"})",
                          "[]", ""})
    EXPECT_FALSE(read_crash_record(bad)) << bad;
  EXPECT_TRUE(read_session_info(session_info_json(r.session)));
  // Blanks around a record are accepted above, but other text after the closing brace makes
  // session info unreadable.
  EXPECT_FALSE(read_session_info(session_info_json(r.session) + " x"));
}

} // namespace
} // namespace selvor::crash
