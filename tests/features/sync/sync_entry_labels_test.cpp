/*
 * Checks the words shown for sync entries and branches: an entry's title, method and request id,
 * the group it is listed under, and the workspace name of a branch. Each test fills a SelvorApp in
 * memory and calls the label functions on it, with no git or files involved.
 */
#include "app/selvor_app.h"
#include "domain/persistence/data_layout.h"
#include "features/sync/sync_entry_labels.h"

#include <gtest/gtest.h>

namespace selvor::sync {
namespace {

// The URL comes before the name; all four arguments are strings, so a swapped pair would still
// compile.
RequestItem request(std::string id, std::string url, std::string name, std::string method) {
  RequestItem r;
  r.id = std::move(id);
  r.name = std::move(name);
  r.request.url = std::move(url);
  r.request.method = std::move(method);
  return r;
}

SyncEntry entry(std::optional<std::string> id, std::optional<std::string> label,
                std::string category, EntryChange change = EntryChange::changed) {
  SyncEntry e;
  e.id = std::move(id);
  e.label = std::move(label);
  e.category = std::move(category);
  e.change = change;
  return e;
}

TEST(SyncEntryLabels, ARowShowsTheRequestItFindsElseItsOwnLabel) {
  SelvorApp app;
  app.history.push_back(request("h-1", "  http://127.0.0.1:9/old  ", "old", "DELETE"));
  app.favorites.push_back(request("f-1", "", "Cached name", "GET"));
  LibraryCollection c;
  c.id = "c-1";
  c.name = "Orders";
  c.items.push_back(request("r-1", "", "", "POST"));
  // The library receives a copy, so r-1 has to be in c before this line.
  app.library->push_back(c);
  // A found request shows its trimmed URL, then its name, then "(no URL)". One found nowhere falls
  // back to the entry's label, then its id; an entry with neither shows its category.
  struct Case {
    SyncEntry entry;
    SyncEntryTitle want;
  } cases[] = {
      // A removed request still in the history: shown, never opened.
      {entry("h-1", "x", "History", EntryChange::removed),
       {"http://127.0.0.1:9/old", "DELETE", std::nullopt}},
      {entry("f-1", std::nullopt, "Favorites"), {"Cached name", "GET", "f-1"}},
      {entry("r-1", std::nullopt, "Requests", EntryChange::added), {"(no URL)", "POST", "r-1"}},
      {entry("gone", "From the branch", "Requests"), {"From the branch", std::nullopt, {}}},
      {entry("gone", std::nullopt, "Requests"), {"gone", std::nullopt, {}}},
      {entry(std::nullopt, std::nullopt, "Settings"), {"Settings", std::nullopt, {}}},
  };
  for (const auto &c : cases) {
    const SyncEntryTitle got = sync_entry_title(app, c.entry);
    EXPECT_EQ(got.title, c.want.title) << c.entry.id.value_or("-");
    EXPECT_EQ(got.detail, c.want.detail) << c.entry.id.value_or("-");
    EXPECT_EQ(got.request_id, c.want.request_id) << c.entry.id.value_or("-");
  }
}

TEST(SyncEntryLabels, EnvironmentsGroupByTheirOwnerAndBranchesByTheirWorkspace) {
  SelvorApp app;
  LibraryCollection c;
  c.id = "c-1";
  c.name = "Orders";
  app.library->push_back(c);
  auto env = [](std::optional<std::string> collection) {
    SyncEntry e = entry("e", "dev.yml", "Environments");
    e.collection = std::move(collection);
    return e;
  };
  EXPECT_EQ(sync_entry_group_label(app, env(std::nullopt)), "Workspace");
  EXPECT_EQ(sync_entry_group_label(app, env("c-1")), "Orders");
  // An id that matches no collection still gets a group, under a general word instead of the raw
  // id.
  EXPECT_EQ(sync_entry_group_label(app, env("deleted since")), "Collection");
  EXPECT_EQ(sync_entry_group_label(app, entry("r", "r", "Requests")), "Requests");

  // The workspace with id "settings" must not rename the settings branch, which keeps its own
  // name.
  app.workspaces = {{"settings", "Named settings"}, {"ws 1", "Work"}};
  // "ws 1" is both open in the app and recorded as "X"; the app's name "Work" wins. "abc" is only
  // recorded, so it gives "Home", and "other" is in neither and stays as it is.
  const std::map<std::string, std::string> recorded = {{"abc", "Home"},
                                                       {persistence::path_safe_name("ws 1"), "X"}};
  struct Case {
    std::string branch, want;
  } branches[] = {
      {"settings", "settings"},
      {persistence::path_safe_name("ws 1"), "Work"},
      {"abc", "Home"},
      {"other", "other"},
  };
  for (const auto &b : branches)
    EXPECT_EQ(branch_workspace_name(app, recorded, b.branch), b.want) << b.branch;
}

} // namespace
} // namespace selvor::sync
