// The table the shell dispatches fields through: each kind is given by one feature alone, and
// the row found for a kind is the one its feature gives.
#include "shell/field_kinds.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace selvor {
namespace {

TEST(FieldKindTable, EachKindHasOneOwnerAndItsRowIsTheOneFound) {
  const struct {
    const char *feature;
    std::span<const shell::FieldKindRow> (*rows)();
  } families[] = {
      {"request", shell::request_field_kinds}, {"environments", shell::environment_field_kinds},
      {"sidebar", shell::sidebar_field_kinds}, {"git", shell::git_field_kinds},
      {"sync", shell::sync_field_kinds},       {"settings", shell::settings_field_kinds},
      {"themes", shell::theme_field_kinds},    {"feedback", shell::feedback_field_kinds},
      {"import", shell::import_field_kinds},
  };
  std::map<FieldKind, std::string> owner;
  for (const auto &family : families)
    for (const shell::FieldKindRow &row : family.rows()) {
      SCOPED_TRACE(fmt::format("{} in {}", field_kind_name(row.kind), family.feature));
      ASSERT_FALSE((FieldId{row.kind, 0}.is_none()));
      // A second row for a kind would silently replace the first.
      EXPECT_TRUE(owner.emplace(row.kind, family.feature).second)
          << "also given by " << owner[row.kind];
      const shell::FieldKindRow &found = shell::field_kind_row(row.kind);
      EXPECT_EQ(found.kind, row.kind);
      EXPECT_EQ(found.enter, row.enter);
      EXPECT_EQ(found.row_list, row.row_list);
      EXPECT_EQ(found.placeholder, row.placeholder);
      EXPECT_EQ(found.text, row.text);
      EXPECT_EQ(found.read_text, row.read_text);
      // A list that takes a new row from Tab is a list.
      EXPECT_TRUE(!row.add_row || row.row_list != 0);
    }
  // A kind no feature gives is a plain one-line field that takes Tab, and so is no field.
  for (FieldKind kind : {FieldKind::GitGraphSearch, FieldKind::None}) {
    const shell::FieldKindRow &plain = shell::field_kind_row(kind);
    EXPECT_EQ(plain.kind, kind);
    EXPECT_EQ(plain.mode, input::InputMode::single_line);
    EXPECT_TRUE(plain.takes_tab);
    EXPECT_EQ(plain.enter, nullptr);
    EXPECT_EQ(plain.text, nullptr);
  }
}

// Where a field's text lives, whether it is the active request's, whether it edits several
// lines and whether "{{" completes in it: each kind as its row says, every kind checked.
TEST(FieldKindTable, EachKindSaysWhereItsTextLivesAndHowItIsEdited) {
  using K = FieldKind;
  auto between = [](K k, K first, K last) { return k >= first && k <= last; };
  auto request_scoped = [&](K k) {
    return k == K::Url || between(k, K::ParamKey, K::BulkEdit) ||
           between(k, K::Body, K::ScriptTests) || between(k, K::AssertExpression, K::CodeEditor) ||
           between(k, K::RequestVarKey, K::EnvCaptureExpression) ||
           field_kind_name(k).starts_with("Auth");
  };
  const std::set<K> several_lines = {K::Body,
                                     K::GraphQlQuery,
                                     K::GraphQlVariables,
                                     K::ScriptPreRequest,
                                     K::ScriptAfterResponse,
                                     K::ScriptTests,
                                     K::ScopeScript,
                                     K::CodeEditor,
                                     K::GitCommitMessage,
                                     K::FeedbackMessage,
                                     K::BulkEdit};
  const std::set<K> completes = {
      K::Url,          K::ParamValue, K::HeaderValue,     K::AuthUsername,
      K::AuthPassword, K::AuthToken,  K::AuthApiKeyValue, K::Body};
  // Texts kept somewhere other than the shell's own text of the kind.
  const std::set<K> elsewhere = {K::ScopeScript, K::EnvVarKey, K::EnvVarValue, K::YaakWorkspaceKey};
  for (std::uint8_t i = 0; i < field_kind_count; ++i) {
    const K k = static_cast<K>(i);
    SCOPED_TRACE(field_kind_name(k));
    const shell::FieldKindRow &row = shell::field_kind_row(k);
    EXPECT_EQ(row.request_scoped, request_scoped(k));
    EXPECT_EQ(row.mode == input::InputMode::full, several_lines.contains(k));
    EXPECT_EQ(row.template_completions, completes.contains(k));
    EXPECT_EQ(row.text != nullptr, request_scoped(k) || elsewhere.contains(k));
    // Only the request's texts and the panel's rows are shown again when they change under
    // their inputs.
    EXPECT_EQ(row.follows_target, request_scoped(k) || k == K::EnvVarKey || k == K::EnvVarValue);
  }
}

} // namespace
} // namespace selvor
