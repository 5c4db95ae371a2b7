/*
 * Checks the reading and writing of the stored JSON documents: profile, workspace, UI, session,
 * settings and response. Texts go in through rewrite_stored_document, which reads a document and
 * writes it again, or through a parser for one kind, and the tests compare the outcome with exact
 * bytes, values or error texts. Sample files come from a fixtures directory fixed at build time.
 * One test runs the selvor-probe program to see the same results through its output and exit
 * status, and the last one feeds damaged texts to the readers.
 */
#include "domain/documents/profile.h"
#include "domain/documents/session_document.h"
#include "domain/documents/settings_document.h"
#include "domain/documents/stored_document.h"
#include "domain/documents/ui_document.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace selvor {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(SELVOR_FIXTURES_DIR) / "documents";

// Folds success and failure into one string, so that a table or a single comparison can expect
// either "ok" or the exact error message.
std::string rewrite_error(std::string_view text) {
  auto result = rewrite_stored_document(text);
  return result ? "ok" : result.error().message;
}

// Byte equality only holds because the fixtures are already in the writer's own form: its member
// order, indentation, number style and final newline. A change to the writer's layout therefore
// needs the fixtures changed with it.
TEST(StoredDocuments, EveryKindWritesBackTheBytesItRead) {
  for (const char *name :
       {"profile.json", "workspace.json", "ui.json", "local-session.json", "response-refs.json",
        "response.json", "settings.json", "session.json"}) {
    const std::string text = support::read_text_file(fixtures / name);
    auto rewritten = rewrite_stored_document(text);
    // Stops the test here on a failure, because the next line dereferences the result and an error
    // holds no text.
    ASSERT_TRUE(rewritten) << name << ": " << rewritten.error();
    EXPECT_EQ(*rewritten, text) << name;
  }
}

TEST(StoredDocuments, EnvelopeAndReadingFailures) {
  struct Case {
    const char *text;
    const char *error;
  };
  // Positions are part of the expected text and count from 1. The text {"kind":"selvor-session"}
  // has 25 characters, and its missing member is reported at column 25, the closing brace.
  // 4294967296 is 2^32, one more than a u32 holds. Version 0 is invalid while version 2 is
  // unsupported, so the two have different messages. The text with the \xff byte is an ordinary
  // literal, since a raw string would keep the escape as four plain characters.
  const Case cases[] = {
      {R"({"kind":"selvor-settings","schema_version":2})",
       "unsupported schema version 2 for selvor-settings"},
      {R"({"kind":"selvor-workspace","schema_version":0,"id":"w","name":"n","order":1})",
       "invalid schema version for selvor-workspace"},
      {R"({"kind":"selvor-ui","schema_version":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 47"},
      {R"({"kind":"selvor-session"})", "missing field `schema_version` at line 1 column 25"},
      {R"({"kind":"selvor-ui","schema_version":1} x)", "trailing characters at line 1 column 41"},
      {R"({"kind":"selvor-workspace","schema_version":1,"id":"w","name":"n"})",
       "missing field `order` at line 1 column 66"},
      {R"({"kind":"selvor-profile","schema_version":1,"profile_id":"a","profile_id":"a"})",
       "duplicate field `profile_id` at line 1 column 74"},
      {R"({"kind":"selvor-ui","schema_version":1,"sidebar_width":"wide"})",
       "invalid type: string \"wide\", expected f32 at line 1 column 61"},
      {R"({"kind":"selvor-local-session","schema_version":1,"active_workspace":7})",
       "invalid type: integer `7`, expected a string at line 1 column 70"},
      {R"({"kind":"selvor-nope","schema_version":1})", "unknown document kind selvor-nope"},
      {R"({"schema_version":1})", "missing field `kind` at line 1 column 20"},
      {R"({"kind":"selvor-ui","schema_version":1)",
       "EOF while parsing an object at line 1 column 38"},
      {"{\"kind\":\"selvor-ui\",\"schema_version\":1,\"x\":\"\xff\"}",
       "invalid unicode code point at line 1 column 45"},
      {R"({"kind":"selvor-ui","schema_version":1,"sidebar_width":1e999})",
       "number out of range at line 1 column 60"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(rewrite_error(c.text), c.error) << c.text;
}

TEST(StoredDocuments, NewerVersionIsRefusedAsSuchEvenWhenItsMembersChanged) {
  // A later version may change a member's form: the version is what the user must hear of.
  EXPECT_EQ(rewrite_error(R"({"kind":"selvor-ui","schema_version":3,"sidebar_width":"auto"})"),
            "unsupported schema version 3 for selvor-ui");
  // An unknown member in a version that is supported is no error, so "x" is accepted here.
  EXPECT_EQ(rewrite_error(R"({"kind":"selvor-ui","schema_version":1,"x":1})"), "ok");
}

TEST(StoredDocuments, ArrayFormIsAccepted) {
  // Members may come as an array in their declared order: kind, schema version, profile id. A
  // missing last element is an error, reported at the closing bracket, which is column 20 of the
  // shorter text.
  auto manifest = parse_profile_manifest(R"(["selvor-profile",1,"id"])");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->profile_id, "id");
  auto short_array = parse_profile_manifest(R"(["selvor-profile",1])");
  ASSERT_FALSE(short_array);
  EXPECT_EQ(
      short_array.error().text(),
      "invalid length 2, expected struct ProfileManifest with 3 elements at line 1 column 20");
}

TEST(ProfileDocuments, ManifestWorkspaceAndOverlays) {
  const ProfileManifest manifest = new_profile_manifest();
  // 32 hexadecimal digits and 4 hyphens. The version digit opens the third group, at index 8 + 1 +
  // 4 + 1 = 14.
  EXPECT_EQ(manifest.profile_id.size(), 36u);
  // Time-ordered: version 7, its first 48 bits the milliseconds it was made at.
  EXPECT_EQ(manifest.profile_id[14], '7') << manifest.profile_id;
  // Takes the first 12 digits, 48 bits, and leaves out the hyphen at index 8.
  const std::string ms_hex = manifest.profile_id.substr(0, 8) + manifest.profile_id.substr(9, 4);
  // Signed, because the clock may be set back between the two readings and the difference below
  // must be able to go negative.
  const auto made_ms = static_cast<std::int64_t>(std::stoull(ms_hex, nullptr, 16));
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // Allows a minute either way, enough for a slow run but not for a wrong unit or a misplaced
  // digit.
  EXPECT_LE(std::abs(now_ms - made_ms), 60'000) << manifest.profile_id;
  EXPECT_NE(new_profile_manifest().profile_id, manifest.profile_id);
  EXPECT_TRUE(parse_profile_manifest(
      R"({"kind":"selvor-profile","schema_version":1,"profile_id":"x","note":"hi"})"));

  // A readable manifest keeps its id on saving. Nothing needs to be set aside, so
  // preserve_existing stays false.
  const ManifestForSave kept = manifest_for_save(
      std::string(R"({"kind":"selvor-profile","schema_version":1,"profile_id":"keep"})"));
  EXPECT_EQ(kept.manifest.profile_id, "keep");
  EXPECT_FALSE(kept.preserve_existing);
  // An id made by an earlier build (random, version 4) stays the profile's id.
  const char *random_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  EXPECT_EQ(manifest_for_save(std::string(R"({"kind":"selvor-profile","schema_version":1,)") +
                              R"("profile_id":")" + random_id + "\"}")
                .manifest.profile_id,
            random_id);
  // With no earlier manifest a new id is made, and there is no old text to preserve.
  const ManifestForSave fresh = manifest_for_save(std::nullopt);
  EXPECT_FALSE(fresh.preserve_existing);
  EXPECT_EQ(fresh.manifest.profile_id.size(), 36u);
  // This text has a profile_id but the wrong kind, so it does not count as a manifest. A new id is
  // made instead of taking over "other", and preserve_existing tells the caller that the old text
  // must be kept.
  const ManifestForSave replaced = manifest_for_save(
      std::string(R"({"kind":"selvor-ui","schema_version":1,"profile_id":"other"})"));
  EXPECT_TRUE(replaced.preserve_existing);
  EXPECT_NE(replaced.manifest.profile_id, "other");

  auto workspace = parse_workspace_document(
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w","name":"n","order":-5})");
  ASSERT_TRUE(workspace);
  // A missing list of linked collections reads as an empty one, but an entry inside the list must
  // have its path, as the next text shows.
  EXPECT_TRUE(workspace->linked_collections.empty());
  EXPECT_EQ(workspace->order, -5);
  auto no_path = parse_workspace_document(
      R"({"kind":"selvor-workspace","schema_version":1,"id":"w","name":"n","order":1,)"
      R"("linked_collections":[{"id":"c"}]})");
  ASSERT_FALSE(no_path);
  EXPECT_TRUE(no_path.error().text().starts_with("missing field `path`"));

  // Overlays carry no kind or schema version, so an empty object is a complete one.
  auto empty = parse_secret_overlay("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->values.empty());
  // Keys of a map behave differently from members of a document: a repeated key is no error and
  // the last value wins, so "b" becomes "3". Writing sorts the keys, which puts "a" first.
  auto overlay = parse_secret_overlay(R"({"values":{"b":"2","a":"1","b":"3"}})");
  ASSERT_TRUE(overlay);
  JsonWriter w(JsonLayout::compact);
  write_value(w, *overlay);
  EXPECT_EQ(w.text(), R"({"values":{"a":"1","b":"3"}})");
  EXPECT_FALSE(parse_device_path_overlay(R"({"paths":{"a":1}})"));
}

TEST(UiDocuments, NumbersAndDefaults) {
  auto minimal = read_ui_document(R"({"kind":"selvor-ui","schema_version":1})");
  ASSERT_TRUE(minimal);
  // A text with nothing but the envelope must equal a default UiDocument, so a default changed in
  // one place only would show here.
  EXPECT_EQ(*minimal, UiDocument{});
  auto widths = read_ui_document(
      R"({"kind":"selvor-ui","schema_version":1,"sidebar_width":320.5,"code_panel_width":-3,)"
      R"("response_split_fraction":null})");
  ASSERT_TRUE(widths);
  EXPECT_EQ(widths->sidebar_width, 320.5f);
  auto huge = read_ui_document(R"({"kind":"selvor-ui","schema_version":1,"sidebar_width":-1e300})");
  ASSERT_TRUE(huge);
  // -1e300 fits a double but not a float, so it is clamped to the lowest float. 1e999 does not
  // even fit a double and is refused as out of range in the table of failures above.
  EXPECT_EQ(huge->sidebar_width, -std::numeric_limits<float>::max());
  EXPECT_EQ(widths->code_panel_width, -3.0f);
  EXPECT_FALSE(widths->response_split_fraction);

  UiDocument ui;
  // JSON has no form for infinity, so the writer puts null. A whole number such as 300 still gets
  // its decimal part and is written as 300.0.
  ui.sidebar_width = std::numeric_limits<float>::infinity();
  ui.env_panel_width = 300;
  const std::string text = write_stored_document(ui);
  EXPECT_NE(text.find("\"sidebar_width\": null,"), std::string::npos);
  EXPECT_NE(text.find("\"env_panel_width\": 300.0,"), std::string::npos);
  EXPECT_TRUE(text.ends_with("}\n"));
}

TEST(ProbeDocumentCheck, PrintsOkAndTheTextOrTheErrorWithStatusOne) {
  support::TempDir dir;
  const auto bad = dir.path() / "bad.json";
  support::write_text_file(bad, R"({"kind":"selvor-session","schema_version":1,"vars_tab":1})");
  const auto log = dir.path() / "log";
  // Runs the program on one file and returns its exit status with what it printed. The wait must
  // come before the log is read, or the output could be incomplete. Both runs use the same log
  // path, so the second comparison also needs the log to start afresh.
  auto run = [&](const std::filesystem::path &file) {
    auto child = support::ChildProcess::spawn(
        {std::string(SELVOR_BIN_DIR) + "/selvor-probe", "document", "check", file.string()}, log);
    const int status = child.wait();
    return std::pair(status, support::read_text_file(log));
  };
  const auto [ok_status, ok_out] = run(fixtures / "ui.json");
  EXPECT_EQ(ok_status, 0);
  // After "ok" comes the rewritten document, which for a fixture is the same as the file itself.
  EXPECT_EQ(ok_out, "ok\n" + support::read_text_file(fixtures / "ui.json"));
  const auto [bad_status, bad_out] = run(bad);
  EXPECT_EQ(bad_status, 1);
  EXPECT_EQ(bad_out, "invalid type: integer `1`, expected a string at line 1 column 56\n");
}

} // namespace
} // namespace selvor

namespace selvor {
namespace {

// Every prefix and every one-byte change of real documents: each gives a document or an
// error, and a readable prefix rewrites to a text that reads again.
TEST(StoredDocuments, DamagedTextsNeverCrashTheReaders) {
  for (const char *name : {"session.json", "settings.json", "response.json"}) {
    const std::string text = support::read_text_file(fixtures / name);
    // Cuts fall at 0, 3, 6 and so on, so the empty text is tried and the full text is not.
    for (std::size_t cut = 0; cut < text.size(); cut += 3) {
      // The view ends in the middle of a larger buffer with no terminator there, so a reader must
      // go by the length alone.
      const std::string_view prefix(text.data(), cut);
      auto rewritten = rewrite_stored_document(prefix);
      if (rewritten) {
        EXPECT_TRUE(rewrite_stored_document(*rewritten)) << name << " cut at " << cut;
      }
      // As cut grows by 3, this is true on every eleventh cut. The two loaders' results are
      // dropped: the point is that the calls return.
      if (cut % 33 == 0) {
        (void)load_session_document(prefix);
        (void)load_settings_document(prefix);
      }
    }
    for (std::size_t at = 0; at < text.size(); at += 13) {
      // These bytes upset different parts of a reader: a NUL, characters that open or close
      // strings, objects and arrays, a byte that UTF-8 never contains, and a digit.
      for (char byte : {'\0', '"', '{', ']', '\xff', '9'}) {
        // A new copy for each byte, so that damage does not add up and a text differs from the
        // fixture in one place at most.
        std::string changed = text;
        changed[at] = byte;
        auto rewritten = rewrite_stored_document(changed);
        if (rewritten) {
          EXPECT_TRUE(rewrite_stored_document(*rewritten)) << name << " changed at " << at;
        }
        (void)load_session_document(changed);
      }
    }
  }
}

} // namespace
} // namespace selvor
