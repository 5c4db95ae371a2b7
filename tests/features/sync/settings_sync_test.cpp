/*
 * Checks how a settings document pulled from the sync branch is compared with this machine's
 * settings, applied to them, merged with them and read from disk. Most tests build a SelvorApp in
 * memory, give it a known theme list and pass in JSON made from default settings or written out by
 * hand. The outcome is then read from the return value, the notice and the app's own fields. Only
 * the last test touches the file system, through a temporary folder, and no repository is
 * involved.
 */
#include "app/selvor_app.h"
#include "domain/documents/settings_document.h"
#include "domain/json/fields.h"
#include "domain/json/reader.h"
#include "features/sync/settings_sync.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;

JsonValue json(std::string_view text) { return parse_json(text).value(); }

// A document as another machine pushes it: its own settings with one member replaced.
JsonValue pushed_with(std::string_view member, std::string_view value_text) {
  // Starts from default settings, so the replaced member is the only departure from them. `member`
  // must name a field the serialized document has, because the result of find is dereferenced
  // unchecked. `value_text` is JSON text, so a string value brings its own quotes.
  JsonValue doc = settings_to_value(SettingsDocument{});
  *doc.find(member) = json(value_text);
  return doc;
}

// Takes the names by value: they are moved into the entries, while a caller's list stays whole for
// later use in its messages.
void use_themes(SelvorApp &app, std::vector<std::string> names) {
  app.themes.entries.clear();
  for (auto &n : names)
    app.themes.entries.push_back(ThemeEntry{std::move(n), {}, {}});
  app.themes.selected = 0;
}

TEST(SettingsSync, OnlyTheSyncedFieldsDecideWhetherTheSettingsDiffer) {
  struct Case {
    const char *member, *value;
    bool differ;
  } cases[] = {
      // Fields each machine keeps for itself: two machines in use still agree.
      {"onboarding_done", "true", false},
      {"git_sync_interval_minutes", "5", false},
      {"git_sync_on_close", "true", false},
      {"telemetry_diagnostics", "true", false},
      {"starter_collection_seeded", "true", false},
      // Synced fields.
      {"animations", "false", true},
      {"script_syntax", R"("javascript")", true},
      {"theme", R"("Nowhere Theme")", true},
      {"keymap_preset", R"("Bruno")", true},
      // Not a settings document at all.
      {"animations", R"("yes")", true},
  };
  // One app serves every case. It keeps its default settings throughout, so each answer comes from
  // the one member replaced in the document.
  SelvorApp app;
  use_themes(app, {"One Dark"});
  for (const auto &c : cases)
    EXPECT_EQ(synced_settings_differ(app, pushed_with(c.member, c.value)), c.differ)
        << c.member << " = " << c.value;
  // Values that are no object, and an object with only its kind, count as different rather than as
  // equal or as an error.
  for (const char *odd : {R"([1, 2])", R"("settings")", "null", R"({"kind": "selvor-settings"})"})
    EXPECT_TRUE(synced_settings_differ(app, json(odd))) << odd;
}

TEST(SettingsSync, ApplyTakesTheSyncedFieldsAndKeepsTheLocalOnes) {
  SelvorApp app;
  use_themes(app, {"Light", "One Dark", "Solar"});
  app.settings.git_sync_interval_minutes = 15;
  app.settings.onboarding_done = true;
  // The local fields are pulled with values opposed to this machine's, 0 against 15 minutes and
  // false against true, so a field wrongly taken over would show below.
  JsonValue pulled = pushed_with("theme", R"("Solar")");
  *pulled.find("animations") = json("false");
  *pulled.find("keymap_preset") = json(R"("Bruno")");
  *pulled.find("git_sync_interval_minutes") = json("0");
  *pulled.find("onboarding_done") = json("false");
  std::optional<std::string> notice;
  ASSERT_TRUE(apply_synced_settings(app, pulled, notice));
  EXPECT_FALSE(notice);
  EXPECT_EQ(app.themes.selected, 2u);
  EXPECT_EQ(app.settings.theme, "Solar");
  EXPECT_FALSE(app.settings.animations);
  EXPECT_EQ(app.settings.keymap_preset, KeymapPreset::Bruno);
  EXPECT_EQ(app.settings.git_sync_interval_minutes, 15u);
  EXPECT_TRUE(app.settings.onboarding_done);
  EXPECT_EQ(app.status_message, "Sync pull complete");
  // Applied, the next pull of the same document finds nothing to decide.
  EXPECT_FALSE(synced_settings_differ(app, pulled));
}

TEST(SettingsSync, AnUnknownThemeFallsBackToTheDefaultThenTheFirst) {
  struct Case {
    std::vector<std::string> loaded;
    std::size_t selected;
  } cases[] = {{{"Light", "One Dark"}, 1}, {{"Light", "Paper"}, 0}};
  // The selection starts at 1. With "Light" and "Paper" loaded, neither the missing theme nor the
  // default is found, so it has to move to 0; with "One Dark" at index 1 it ends on 1.
  for (const auto &c : cases) {
    SelvorApp app;
    use_themes(app, c.loaded);
    app.themes.selected = 1;
    std::optional<std::string> notice;
    ASSERT_TRUE(apply_synced_settings(app, pushed_with("theme", R"("Missing")"), notice));
    EXPECT_EQ(app.themes.selected, c.selected) << c.loaded[1];
  }
}

TEST(SettingsSync, ADocumentThatDoesNotReadChangesNothing) {
  // Only the first text applies. The others lack the schema version, hold a string where a boolean
  // belongs, or are no object at all.
  struct Case {
    const char *text;
    bool applies;
  } cases[] = {
      {R"({"kind": "selvor-settings", "schema_version": 1, "compact_sidebar": true})", true},
      {R"({"kind": "selvor-settings", "compact_sidebar": true})", false},
      {R"({"kind": "selvor-settings", "schema_version": 1, "compact_sidebar": "yes"})", false},
      {R"([1, 2])", false},
      {R"("settings")", false},
  };
  for (const auto &c : cases) {
    SelvorApp app;
    use_themes(app, {"One Dark"});
    std::optional<std::string> notice;
    EXPECT_EQ(apply_synced_settings(app, json(c.text), notice), c.applies) << c.text;
    // The flag is off by default and the objects ask for something else, so it ends up on exactly
    // when the document was applied.
    EXPECT_EQ(app.settings.compact_sidebar, c.applies) << c.text;
    // A member the document lacks takes its default.
    EXPECT_TRUE(app.settings.animations);
    EXPECT_EQ(notice.has_value(), !c.applies);
    // The fallback makes this hold when there is no notice, so it tests the wording only for
    // documents that were refused.
    EXPECT_EQ(notice.value_or(std::string(unreadable_settings_message)),
              unreadable_settings_message);
  }
}

TEST(SettingsSync, MergeBothTakesThePulledMembersAndKeepsTheRest) {
  SelvorApp app;
  use_themes(app, {"One Dark"});
  app.settings.compact_sidebar = true;
  app.settings.stream_responses = false;
  // The pulled document names just one of the two changed settings. Applied unmerged, it would put
  // compact_sidebar back to its default of false; the merge fills it in from this machine as true,
  // while stream_responses goes from false to the pulled true.
  const JsonValue merged = merge_synced_settings(
      app, json(R"({"kind": "selvor-settings", "schema_version": 1, "stream_responses": true})"));
  std::optional<std::string> notice;
  ASSERT_TRUE(apply_synced_settings(app, merged, notice));
  EXPECT_TRUE(app.settings.compact_sidebar);
  EXPECT_TRUE(app.settings.stream_responses);
  // Not an object: the pulled value as it is, which then cannot be applied.
  EXPECT_EQ(merge_synced_settings(app, json("[true]")), json("[true]"));
}

TEST(SettingsSync, TheBranchFileReadsAsPulledAbsentOrFailed) {
  support::TempDir dir;
  const fs::path f = dir.path() / "settings.json";
  EXPECT_EQ(read_synced_settings_file(dir.path()).kind, SettingsPullOutcome::Kind::absent);
  std::ofstream(f) << R"({"a": [1, 2]})";
  auto pulled = read_synced_settings_file(dir.path());
  ASSERT_EQ(pulled.kind, SettingsPullOutcome::Kind::pulled);
  EXPECT_EQ(pulled.value, json(R"({"a": [1, 2]})"));
  // Opening the stream again truncates the file, and the temporary closes at the end of the
  // statement, so the next read sees only the cut-off text.
  std::ofstream(f) << R"({"a": )";
  auto corrupt = read_synced_settings_file(dir.path());
  ASSERT_EQ(corrupt.kind, SettingsPullOutcome::Kind::failed);
  EXPECT_TRUE(corrupt.message.starts_with(corrupt_settings_prefix)) << corrupt.message;
}

} // namespace
} // namespace selvor::sync
