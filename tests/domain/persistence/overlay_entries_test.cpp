#include "domain/persistence/overlay_entries.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::persistence;

TEST(OverlayEntries, OtherWorkspacesKeepTheirEntries) {
  LibraryCollection c;
  c.id = "c";
  const FieldTextMap overlay = {{"workspace/other/history/x.auth.token", "1"},
                                {"workspace/w/history/gone.auth.token", "2"},
                                {"session/w/tab/t.auth.token", "3"},
                                {"collection/c.variables[0].value", "4"},
                                {"collection/c/environment/e.variables[0].value", "5"},
                                {"collection/gone.variables[0].value", "6"},
                                {"request/r.auth.token", "7"}};
  const FieldTextMap kept = entries_outside_workspace(overlay, "w", {c});
  EXPECT_EQ(kept, (FieldTextMap{{"collection/c/environment/e.variables[0].value", "5"},
                                {"collection/gone.variables[0].value", "6"},
                                {"request/r.auth.token", "7"},
                                {"workspace/other/history/x.auth.token", "1"}}));
}

TEST(OverlayEntries, SecretRowsSplitAndComeBack) {
  std::vector<EnvVar> rows(3);
  rows[0].key = "plain";
  rows[0].value = "p";
  rows[1].key = "token";
  rows[1].value = "s";
  rows[1].secret = true;
  rows[2].key = "empty";
  rows[2].secret = true;
  const auto split = split_variable_secrets("environment/e", rows);
  EXPECT_EQ(split.secrets, (FieldTextMap{{"environment/e.variables[1].value", "s"}}));
  EXPECT_EQ(split.rows[0].value, "p");
  EXPECT_EQ(split.rows[1].value, "");
  EXPECT_EQ(apply_variable_secrets("environment/e", split.rows, split.secrets), rows);
  FieldTextMap into = {{"x.a", "old"}};
  merge_overlay_entries(into, "x", {{"a", "new"}, {"b", "2"}});
  EXPECT_EQ(into, (FieldTextMap{{"x.a", "new"}, {"x.b", "2"}}));
}

} // namespace
