#include "domain/documents/session_document.h"
#include "domain/documents/settings_document.h"
#include "domain/json/reader.h"
#include "domain/records/git_panel_prefs_json.h"
#include "domain/records/session_tab_json.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

std::string settings_text(std::string_view members) {
  return std::string(R"({"kind":"selvor-settings","schema_version":1)") +
         (members.empty() ? "" : ",") + std::string(members) + "}";
}

std::string settings_error(std::string_view members) {
  auto doc = read_settings_document(settings_text(members));
  return doc ? "ok" : doc.error().text();
}

TEST(SettingsDocumentReading, DefaultsAndAcceptedForms) {
  auto minimal = read_settings_document(settings_text(""));
  ASSERT_TRUE(minimal);
  EXPECT_EQ(*minimal, default_settings_document());

  auto doc = read_settings_document(settings_text(
      R"("Theme":"x","extra":{"a":[1]},"git_panel":{"dock":"right","path_style":{"file_path_first":null}},)"
      R"("keymap_preset":"Postman","script_syntax":"bruno","git_sync_interval_minutes":4294967295)"));
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(doc->theme, "One Dark");
  EXPECT_EQ(doc->git_panel.dock, GitPanelDock::right);
  EXPECT_EQ(doc->git_panel.path_style, GitPathStyle::file_path_first);
  EXPECT_EQ(doc->git_panel.fallback_branch_name, "main");
  EXPECT_EQ(doc->keymap_preset, KeymapPreset::Postman);
  EXPECT_EQ(doc->script_syntax, ScriptSyntax::bruno);
  const std::string written = write_settings_document(*doc);
  EXPECT_NE(written.find("\"path_style\": \"file_path_first\""), std::string::npos);
  EXPECT_EQ(written.find("extra"), std::string::npos);
  EXPECT_EQ(*read_settings_document(written), *doc);
}

TEST(SettingsDocumentReading, EveryBadMemberRefusesTheWholeDocument) {
  struct Case {
    const char *members;
    const char *error;
  };
  const Case cases[] = {
      {R"("animations":null)", "invalid type: null, expected a boolean"},
      {R"("keymap_preset":"postman")",
       "unknown variant `postman`, expected one of `Selvor`, `Bruno`, `Postman`, `Yaak`"},
      {R"("script_syntax":"Scrivel")", "unknown variant `Scrivel`"},
      {R"("git_panel":{"path_style":null})", "expected value"},
      {R"("git_panel":{"path_style":{}})", "expected value"},
      {R"("git_panel":{"path_style":{"file_path_first":1}})", "invalid type: integer `1`"},
      {R"("git_panel":{"dock":"Right"})", "unknown variant `Right`, expected `left` or `right`"},
      {R"("git_panel":{"tree_view":true,"tree_view":true})", "duplicate field `tree_view`"},
      {R"("git_panel":{"commit_title_max_length":-1})", "invalid value: integer `-1`"},
      {R"("git_sync_interval_minutes":4294967296)", "invalid value: integer `4294967296`"},
      {R"("theme":"a","theme":"a")", "duplicate field `theme`"},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(settings_error(c.members).starts_with(c.error)) << c.members << "\n"
                                                                << settings_error(c.members);
}

TEST(SettingsDocumentLoading, OneBadMemberLosesOnlyItself) {
  const SettingsLoad load = load_settings_document(settings_text(
      R"("theme":"Gruvbox","animations":"yes","git_panel":{"dock":"right"},"keymap_preset":"Yaak")"));
  ASSERT_TRUE(load.failure);
  EXPECT_TRUE(load.preserve_file());
  EXPECT_EQ(load.document.theme, "Gruvbox");
  EXPECT_TRUE(load.document.animations);
  EXPECT_EQ(load.document.git_panel.dock, GitPanelDock::right);
  EXPECT_EQ(load.document.keymap_preset, KeymapPreset::Yaak);
  ASSERT_EQ(load.dropped.size(), 1u);
  EXPECT_EQ(load.dropped[0], "animations: invalid type: string \"yes\", expected a boolean");

  const SettingsLoad nested = load_settings_document(
      settings_text(R"("git_panel":{"dock":"right","tree_view":3,"word_diff":false})"));
  EXPECT_EQ(nested.document.git_panel.dock, GitPanelDock::right);
  EXPECT_FALSE(nested.document.git_panel.word_diff);
  EXPECT_FALSE(nested.document.git_panel.tree_view);
  EXPECT_EQ(nested.dropped,
            std::vector<std::string>{
                "git_panel.tree_view: invalid type: integer `3`, expected a boolean"});

  const SettingsLoad other_kind =
      load_settings_document(R"({"kind":"selvor-ui","schema_version":1,"theme":"x"})");
  EXPECT_TRUE(other_kind.preserve_file());
  EXPECT_EQ(other_kind.document, default_settings_document());
  EXPECT_EQ(other_kind.failure->text(), "expected document kind selvor-settings, got selvor-ui");

  const SettingsLoad truncated = load_settings_document(R"({"kind":"selvor-settings","the)");
  EXPECT_TRUE(truncated.preserve_file());
  EXPECT_EQ(truncated.document, default_settings_document());

  const SettingsLoad good = load_settings_document(settings_text(R"("theme":"x")"));
  EXPECT_FALSE(good.preserve_file());
  EXPECT_EQ(good.document.theme, "x");
}

TEST(SettingsDocumentValue, PortablePartOnly) {
  SettingsDocument s = default_settings_document();
  s.theme = "Nord";
  s.onboarding_done = true;
  s.git_sync_interval_minutes = 15;
  s.git_panel.tree_view = true;
  s.keymap_preset = KeymapPreset::Bruno;
  const SettingsDocument p = portable_settings(s);
  EXPECT_EQ(p.theme, "Nord");
  EXPECT_EQ(p.keymap_preset, KeymapPreset::Bruno);
  EXPECT_FALSE(p.onboarding_done);
  EXPECT_EQ(p.git_sync_interval_minutes, 0u);
  EXPECT_FALSE(p.git_panel.tree_view);
  auto back = settings_from_value(settings_to_value(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, s);
}

TEST(GitPanelPrefsJson, FromTextAndFromValue) {
  auto prefs = git_panel_prefs_from_value(*parse_json(R"([true,"none"])"));
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(prefs->tree_view);
  EXPECT_EQ(prefs->group_by, GitGroupBy::none);
  EXPECT_TRUE(prefs->word_diff);
  auto bad = git_panel_prefs_from_value(*parse_json(R"({"tree_view":null})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "invalid type: null, expected a boolean");
  auto long_array = git_panel_prefs_from_value(
      *parse_json("[false,\"status\",\"path\",\"icon\",false,true,true,true,0,false,false,\"left\","
                  "\"file_name_first\",true,\"main\",\"project_diff\",true,true,1]"));
  ASSERT_FALSE(long_array);
  EXPECT_EQ(long_array.error().text(),
            "invalid length 19, expected struct GitPanelPrefs with 18 elements");
  // Read from text the same array is refused where its 19th element starts.
  const std::string long_text =
      "[false,\"status\",\"path\",\"icon\",false,true,true,true,0,false,false,\"left\","
      "\"file_name_first\",true,\"main\",\"project_diff\",true,true,1]";
  const std::string settings_head = R"({"kind":"selvor-settings","schema_version":1,"git_panel":)";
  auto from_text = read_settings_document(settings_head + long_text + "}");
  ASSERT_FALSE(from_text);
  EXPECT_EQ(from_text.error().text(), "trailing characters at line 1 column 185");
  // Pulled settings arrive parsed: their panel record is read as a value, and its error ends
  // the reading of the whole document.
  auto pulled =
      settings_from_value(*parse_json(R"({"theme":"Nord","git_panel":)" + long_text + "}"));
  ASSERT_FALSE(pulled);
  EXPECT_EQ(pulled.error().text(),
            "invalid length 19, expected struct GitPanelPrefs with 18 elements");
  // Keys match exactly: another spelling is skipped and leaves the default.
  auto spelled = read_settings_document(settings_head + R"({"Word_diff":false}})");
  ASSERT_TRUE(spelled) << spelled.error().text();
  EXPECT_TRUE(spelled->git_panel.word_diff);
}

std::string session_text(std::string_view members) {
  return std::string(R"({"kind":"selvor-session","schema_version":1)") +
         (members.empty() ? "" : ",") + std::string(members) + "}";
}

TEST(SessionDocumentReading, TabsSelectionsAndIds) {
  auto minimal = read_session_document_text(session_text(""));
  ASSERT_TRUE(minimal);
  EXPECT_EQ(*minimal, SessionDocument{});

  auto doc = read_session_document_text(session_text(
      R"("request_panel":"cookies","response_panel":"BODY","sidebar_view":null,"script_tab":"assert",)"
      R"("tabs":[{"id":"request-tab-1","request":{"request":{}},"project_request_id":"r9","x":1}],)"
      R"("runner_tabs":[["runner-tab-1","c1"]])"));
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(doc->request_panel, RequestPanelTab::cookies);
  EXPECT_FALSE(doc->response_panel);
  EXPECT_EQ(doc->script_tab, ScriptTab::assert_);
  ASSERT_EQ(doc->tabs.size(), 1u);
  EXPECT_EQ(doc->tabs[0].request, default_request_state());
  EXPECT_EQ(doc->tabs[0].project_request_id, "r9");
  ASSERT_EQ(doc->runner_tabs.size(), 1u);
  EXPECT_EQ(doc->runner_tabs[0].strip_index, 0u);
  EXPECT_FALSE(doc->runner_tabs[0].folder_id);

  const std::string written = write_session_document(*doc);
  EXPECT_NE(written.find("\"response_panel\": null"), std::string::npos);
  EXPECT_NE(written.find("\"project_request_id\": \"r9\""), std::string::npos);
  EXPECT_NE(written.find("\"folder_id\": null"), std::string::npos);
  EXPECT_EQ(written.find("expanded_collections"), std::string::npos);
  EXPECT_EQ(written.find("collection_environment_ids"), std::string::npos);
  EXPECT_EQ(written.find("\"x\""), std::string::npos);

  EXPECT_EQ(doc->tabs[0].restored_saved_request_id(), "r9");
  SessionDocument runners = *doc;
  EXPECT_FALSE(runners.restored_active_runner_id());
  runners.active_runner_id = "runner-tab-1";
  EXPECT_EQ(runners.restored_active_runner_id(), "runner-tab-1");
  runners.active_runner_id = "runner-tab-9";
  EXPECT_FALSE(runners.restored_active_runner_id());

  SessionTab tab;
  tab.id = "t";
  tab.saved_request_id = "s";
  tab.project_request_id = "p";
  EXPECT_EQ(tab.restored_saved_request_id(), "s");
  tab.saved_request_id.reset();
  tab.project_request_id.reset();
  JsonWriter w(JsonLayout::compact);
  write_value(w, tab);
  EXPECT_TRUE(
      w.text().ends_with(R"("response_id":null,"collection_id":null,"saved_request_id":null})"));
}

// Each tab keeps the request panel it showed; a file written before tabs kept theirs, or a text
// no panel has, gives none (the window's one panel then serves), and none is not written.
TEST(SessionDocumentReading, EachTabKeepsItsRequestPanel) {
  struct Case {
    const char *member;
    std::optional<RequestPanelTab> panel;
  };
  const Case cases[] = {
      {R"(,"request_panel":"body")", RequestPanelTab::body},
      {R"(,"request_panel":"cookies")", RequestPanelTab::cookies},
      {"", std::nullopt},
      {R"(,"request_panel":null)", std::nullopt},
      {R"(,"request_panel":"BODY")", std::nullopt},
  };
  for (const Case &c : cases) {
    auto doc = read_session_document_text(session_text(
        std::string(R"("request_panel":"headers","tabs":[{"id":"request-tab-1","request":)"
                    R"({"request":{}})") +
        c.member + "}]"));
    ASSERT_TRUE(doc) << c.member << doc.error().text();
    ASSERT_EQ(doc->tabs.size(), 1u);
    EXPECT_EQ(doc->tabs[0].request_panel, c.panel) << c.member;
    EXPECT_EQ(doc->request_panel, RequestPanelTab::headers);
    auto again = read_session_document_text(write_session_document(*doc));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->tabs[0].request_panel, c.panel) << c.member;
    EXPECT_EQ(write_session_document(*doc).find("\"request_panel\": null"), std::string::npos);
  }
  auto bad = read_session_document_text(session_text(
      R"("tabs":[{"id":"request-tab-1","request":{"request":{}},"request_panel":3}])"));
  EXPECT_FALSE(bad);
}

TEST(SessionDocumentReading, Failures) {
  struct Case {
    const char *members;
    const char *error;
  };
  const Case cases[] = {
      {R"("vars_tab":1)", "invalid type: integer `1`, expected a string"},
      {R"("tabs":{})", "invalid type: map, expected a sequence"},
      {R"("tabs":[],"tabs":[])", "duplicate field `tabs`"},
      {R"("tabs":[{"id":"t"}])", "missing field `request`"},
      {R"("tabs":[{"id":"t","request":{}}])", "missing field `request`"},
      {R"("tabs":[{"id":"t","id":"t","request":{"request":{}}}])", "duplicate field `id`"},
      {R"("runner_tabs":[["r"]])",
       "invalid length 1, expected struct SessionRunnerTab with 7 elements"},
      {R"("runner_tabs":[{"id":"r","collection_id":"c","strip_index":-1}])",
       "invalid value: integer `-1`, expected u64"},
      {R"("runner_tabs":[{"id":"r","collection_id":"c","strip_index":1.5}])",
       "invalid type: floating point `1.5`, expected u64"},
  };
  for (const Case &c : cases) {
    auto doc = read_session_document_text(session_text(c.members));
    ASSERT_FALSE(doc) << c.members;
    EXPECT_TRUE(doc.error().text().starts_with(c.error)) << c.members << "\n" << doc.error().text();
  }
}

TEST(SessionDocumentLoading, ABadTabLosesOnlyThatTab) {
  const SessionLoad load = load_session_document(
      session_text(R"("active_request_tab_id":"request-tab-2","tabs":[)"
                   R"({"id":"request-tab-1","request":{"request":{"url":5}}},)"
                   R"({"id":"request-tab-2","request":{"request":{"url":"https://ok"}}}],)"
                   R"("runner_tabs":[{"id":"runner-tab-1"}],"vars_tab":7)"));
  ASSERT_TRUE(load.failure);
  EXPECT_TRUE(load.preserve_file());
  ASSERT_EQ(load.document.tabs.size(), 1u);
  EXPECT_EQ(load.document.tabs[0].request.url, "https://ok");
  EXPECT_EQ(load.document.active_request_tab_id, "request-tab-2");
  EXPECT_TRUE(load.document.runner_tabs.empty());
  ASSERT_EQ(load.dropped.size(), 3u);
  EXPECT_EQ(load.dropped[0], "tab request-tab-1: invalid type: integer `5`, expected a string");
  EXPECT_EQ(load.dropped[1], "runner tab runner-tab-1: missing field `collection_id`");
  EXPECT_EQ(load.dropped[2], "vars_tab: invalid type: integer `7`, expected a string");

  const SessionLoad newer =
      load_session_document(R"({"kind":"selvor-session","schema_version":2,"tabs":[]})");
  EXPECT_EQ(newer.failure->text(), "unsupported schema version 2 for selvor-session");
  EXPECT_TRUE(newer.document.tabs.empty());
}

} // namespace
} // namespace selvor
