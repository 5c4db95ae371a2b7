/*
 * Fixes the identity of input fields: their names, the element ids they are drawn under, equality
 * and hashing, and the per-kind table of the shell. A FieldId is a kind plus a payload, which is a
 * row or a script phase for some kinds and ignored for the rest. Element ids are derived from
 * both, so two fields on screen must never get the same number.
 */
#include "input/field_id.h"
#include "shell/field_kinds.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace selvor;

TEST(FieldId, KindNamesAndElementIds) {
  struct Case {
    FieldId id;
    std::string_view name;
    uint64_t number;
  };
  // Kinds with rows use a block of a thousand: ParamKey starts at 1000, so row 999 is 1999, and
  // row 12 of EnvVarKey, which starts at 5000, is 5012. Kinds without rows have one fixed number.
  const Case cases[] = {
      {FieldId::of(FieldKind::Url), "Url", 1},
      {FieldId::of(FieldKind::SidebarSearch), "SidebarSearch", 2},
      {FieldId::of(FieldKind::Body), "Body", 3},
      {FieldId::at_row(FieldKind::ParamKey, 0), "ParamKey", 1000},
      {FieldId::at_row(FieldKind::ParamKey, 999), "ParamKey", 1999},
      {FieldId::at_row(FieldKind::EnvVarKey, 12), "EnvVarKey", 5012},
      {FieldId::scope_script(ScriptPhase::AfterResponse), "ScopeScript", 55},
      {FieldId::of(FieldKind::ScriptTests), "ScriptTests", 52},
      {FieldId::of(FieldKind::ScriptAfterResponse), "ScriptAfterResponse", 53},
      {FieldId::of(FieldKind::AuthOAuthAccessToken), "AuthOAuthAccessToken", 36},
      {FieldId::of(FieldKind::GitChanges), "GitChanges", 206},
      {FieldId::of(FieldKind::SettingsTimeout), "SettingsTimeout", 27},
      {FieldId::at_row(FieldKind::YaakWorkspaceKey, 1), "YaakWorkspaceKey", 21001},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(field_kind_name(c.id.kind), c.name);
    EXPECT_EQ(field_element_id(c.id), gui::ElementId("field", c.number)) << c.name << c.id.row;
  }
}

TEST(FieldId, LongRowListsNeverShareElementIds) {
  // Row 1000 of one kind used to meet row 0 of the next.
  std::set<uint64_t> seen;
  for (auto k : {FieldKind::ParamKey, FieldKind::ParamValue, FieldKind::HeaderKey})
    for (uint64_t r : {0ull, 999ull, 1000ull, 5000ull, 123456ull})
      EXPECT_TRUE(seen.insert(*field_element_id(FieldId::at_row(k, r)).index).second)
          << field_kind_name(k) << r;
}

TEST(FieldId, EqualityComparesThePayloadOnlyWhereTheKindHasOne) {
  EXPECT_NE(FieldId::at_row(FieldKind::ParamValue, 2), FieldId::at_row(FieldKind::ParamValue, 3));
  EXPECT_NE(FieldId::at_row(FieldKind::ParamValue, 2), FieldId::at_row(FieldKind::HeaderValue, 2));
  EXPECT_NE(FieldId::scope_script(ScriptPhase::BeforeRequest),
            FieldId::scope_script(ScriptPhase::Tests));
  EXPECT_EQ((FieldId{FieldKind::Url, 7}), FieldId::of(FieldKind::Url));
  // Equal ids must hash alike or a hash map would miss them, so the hash has to ignore the unused
  // 7 too.
  EXPECT_EQ(FieldIdHash{}(FieldId{FieldKind::Url, 7}), FieldIdHash{}(FieldId::of(FieldKind::Url)));
  EXPECT_TRUE(FieldId::none().is_none());
  // Holds the enum's numbering in place: adding or removing a kind before None shifts this value.
  EXPECT_EQ(static_cast<int>(FieldKind::None), 115);
}

TEST(FieldId, RequestScopedByKindOrAuthPrefix) {
  // These kinds edit parts of the open request; the second list holds kinds that must not count as
  // such.
  for (auto k : {FieldKind::Url, FieldKind::BulkEdit, FieldKind::AuthOAuthClientSecret,
                 FieldKind::AuthAwsProfileName, FieldKind::AuthNtlmDomain, FieldKind::Body,
                 FieldKind::AssertValue, FieldKind::CodeEditor, FieldKind::EnvCaptureExpression})
    EXPECT_TRUE(shell::field_kind_row(k).request_scoped) << field_kind_name(k);
  for (auto k :
       {FieldKind::EnvVarValue, FieldKind::ScopeScript, FieldKind::SidebarSearch,
        FieldKind::RequestRename, FieldKind::GitCommitMessage, FieldKind::YaakWorkspaceKey})
    EXPECT_FALSE(shell::field_kind_row(k).request_scoped) << field_kind_name(k);
  EXPECT_EQ(shell::field_kind_row(FieldKind::FeedbackMessage).mode, input::InputMode::full);
  EXPECT_NE(shell::field_kind_row(FieldKind::SidebarSearch).mode, input::InputMode::full);
}

} // namespace
