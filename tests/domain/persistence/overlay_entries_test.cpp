/*
 * Exercises the overlay, a flat map whose keys are an owner's path, a dot and a field. When a
 * workspace is saved, WrittenOwners gathers the owners that the save writes in full, and
 * entries_outside_workspace returns the old entries that must survive beside the new ones. The
 * other half concerns secret rows: splitting moves their values out of the rows into such a map,
 * and applying puts them back by position.
 */
#include "domain/persistence/overlay_entries.h"

#include "domain/opencollection/environments.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::persistence;

TEST(OverlayEntries, OtherWorkspacesKeepTheirEntries) {
  LibraryCollection c;
  c.id = "c";
  RequestItem r;
  r.id = "r";
  FolderNode f;
  f.id = "f";
  RequestItem inner;
  inner.id = "r2";
  // Nested so that owners must be collected through folders too: the entry for "r2" has to go just
  // like the one for "r".
  f.children.push_back(inner);
  c.items = {r, f};
  CollectionEnvironment e;
  e.id = "e";
  e.name = "Dev";
  c.environments.push_back(e);
  LibraryCollection linked;
  linked.id = "l";
  linked.linked_path = "/somewhere";
  RequestItem path_id;
  // Requests of a linked collection have paths as ids, which two linked folders can share, so
  // their keys start with the collection. Entry 14 is therefore owned and dropped, while 15, the
  // same path under a bare key, stays.
  path_id.id = "oc-get.yml";
  FolderNode linked_folder;
  linked_folder.id = "users";
  RequestItem nested;
  nested.id = "users/oc-list.yml";
  linked_folder.children.push_back(nested);
  linked.items = {path_id, linked_folder};
  linked.environments.push_back(e);
  // A linked environment is keyed by an id derived from the collection and the environment's name,
  // not by its own id. Entry 20 uses the derived id and is dropped; 21 uses "e" and stays.
  const std::string linked_env =
      "collection/l/environment/" + opencollection::environment_id_for_file("l", "Dev");
  LibraryCollection header;
  header.id = "h";
  // Only the header of this collection is held, so its requests and environments are not written
  // again. Dropping entries 16 and 17 would lose their values for good.
  header.header_only = true;
  // The values number the entries, so the expected map shows which ones survive. Entries 2 and 3
  // go because history and sessions of workspace "w" belong to the save as a whole, even for a
  // history id that no longer exists.
  const FieldTextMap overlay = {{"workspace/other/history/x.auth.token", "1"},
                                {"workspace/w/history/gone.auth.token", "2"},
                                {"session/w/tab/t.auth.token", "3"},
                                {"collection/c.variables[0].value", "4"},
                                {"collection/c/environment/e.variables[0].value", "5"},
                                {"collection/gone.variables[0].value", "6"},
                                {"request/r.auth.token", "7"},
                                {"request/r2.headers[0].value", "8"},
                                {"folder/f.variables[0].value", "9"},
                                {"environment/we.variables[0].value", "10"},
                                {"environment/__globals__.variables[0].value", "11"},
                                {"environment/other.variables[0].value", "12"},
                                {"folder/users.variables[0].value", "22"},
                                {"request/elsewhere.auth.token", "13"},
                                {"collection/l/request/oc-get.yml.auth.token", "14"},
                                {"request/oc-get.yml.auth.token", "15"},
                                {"collection/h/request/oc-x.yml.auth.token", "16"},
                                {"collection/h/environment/e.variables[0].value", "17"},
                                {"collection/c/environment/old.variables[0].value", "18"},
                                {"collection/l/request/users/oc-list.yml.auth.token", "19"},
                                {linked_env + ".variables[0].value", "20"},
                                {"collection/l/environment/e.variables[0].value", "21"},
                                {"folder/users.variables[0].value", "22"},
                                {"collection/c/request/r.auth.token", "23"},
                                {"collection/l/request/oc-gone.yml.auth.token", "24"}};
  const std::vector<LibraryCollection> collections = {c, linked, header};
  // "we" is the one workspace environment passed as written, so entry 10 goes while the globals
  // and the environment "other" stay.
  const FieldTextMap kept =
      entries_outside_workspace(overlay, "w", WrittenOwners(collections, {"we"}));
  // What the workspace holds in full writes its entries again: an old one left would bring a
  // cleared secret back. Owners no longer in memory (an environment whose id a failed move
  // changed, another folder's request with the same path under its older key) keep theirs.
  EXPECT_EQ(kept, (FieldTextMap{{"collection/c/environment/old.variables[0].value", "18"},
                                {"collection/c/request/r.auth.token", "23"},
                                {"collection/gone.variables[0].value", "6"},
                                {"collection/h/environment/e.variables[0].value", "17"},
                                {"collection/h/request/oc-x.yml.auth.token", "16"},
                                {"collection/l/environment/e.variables[0].value", "21"},
                                {"collection/l/request/oc-gone.yml.auth.token", "24"},
                                {"environment/__globals__.variables[0].value", "11"},
                                {"environment/other.variables[0].value", "12"},
                                {"folder/users.variables[0].value", "22"},
                                {"request/elsewhere.auth.token", "13"},
                                {"request/oc-get.yml.auth.token", "15"},
                                {"workspace/other/history/x.auth.token", "1"}}));
}

// An entry the save writes again is left to it, whoever owns it; with no collection held
// nothing is indexed, and every other entry stays.
TEST(OverlayEntries, EntriesTheSaveReplacesAreLeftToIt) {
  // No owner is given for "r" in this test, so only the map of replaced entries can remove its
  // key. The match is by key alone: "old" goes although the new value differs.
  const FieldTextMap overlay = {{"request/r.auth.token", "old"},
                                {"workspace/other/history/x.auth.token", "1"}};
  const FieldTextMap replaced = {{"request/r.auth.token", "new"}};
  EXPECT_EQ(entries_outside_workspace(overlay, "w", WrittenOwners({}, {}), replaced),
            (FieldTextMap{{"workspace/other/history/x.auth.token", "1"}}));
  // The same call without replacements keeps both entries, which shows that the removal above came
  // from that map.
  EXPECT_EQ(entries_outside_workspace(overlay, "w", WrittenOwners({}, {})), overlay);
}

TEST(OverlayEntries, SecretRowsSplitAndComeBack) {
  std::vector<EnvVar> rows(3);
  rows[0].key = "plain";
  rows[0].value = "p";
  rows[1].key = "token";
  rows[1].value = "s";
  rows[1].secret = true;
  // A secret row without a value: it must produce no overlay entry, and still come back equal to
  // the original.
  rows[2].key = "empty";
  rows[2].secret = true;
  const auto split = split_variable_secrets("environment/e", rows);
  // The index is the row's place among all rows, plain ones included, so "token" is 1 and not 0.
  // Rows must keep their order between splitting and applying, or a secret would land in another
  // row.
  EXPECT_EQ(split.secrets, (FieldTextMap{{"environment/e.variables[1].value", "s"}}));
  EXPECT_EQ(split.rows[0].value, "p");
  // The row itself stays with an empty value; removing it would shift the indexes of the rows
  // after it.
  EXPECT_EQ(split.rows[1].value, "");
  EXPECT_EQ(apply_variable_secrets("environment/e", split.rows, split.secrets), rows);
  FieldTextMap into = {{"x.a", "old"}};
  // Fields arrive without their owner and are stored under "x." plus the field. An existing key
  // takes the new value and a missing one is added.
  merge_overlay_entries(into, "x", {{"a", "new"}, {"b", "2"}});
  EXPECT_EQ(into, (FieldTextMap{{"x.a", "new"}, {"x.b", "2"}}));
}

} // namespace
