// What a save writes, the start-up read gives back: generated profiles are planned by the
// writer, carried out on disk by the writer's own plan runner, read back and compared record
// by record.
#include "core/storage/apply_plan.h"
#include "core/storage/tree_read/profile_reader.h"
#include "domain/persistence/data_layout.h"
#include "domain/persistence/profile_tree_writer.h"
#include "domain/records/request_json.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

using namespace selvor;
namespace fs = std::filesystem;

struct Generator {
  std::mt19937 rng;
  int next_id = 0;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool coin() { return pick(2) == 0; }
  std::string id(std::string_view prefix) {
    return std::string(prefix) + std::to_string(++next_id);
  }
  std::string name() {
    static const char *names[] = {"Users", "Orders API",   "Grüße",   "日本語",    "a b  c",
                                  "x-y_z", "Health check", "Ünïcödé", "Login (v2)"};
    return names[pick(std::size(names))] + std::string(" ") + std::to_string(++next_id);
  }
  std::vector<EnvVar> rows() {
    std::vector<EnvVar> out;
    for (int i = pick(4); i > 0; --i) {
      EnvVar row;
      row.key = "var" + std::to_string(++next_id);
      row.value = coin() ? "value " + std::to_string(next_id) : "";
      row.enabled = coin();
      row.secret = pick(3) == 0;
      out.push_back(std::move(row));
    }
    return out;
  }
  RequestState request() {
    RequestState r;
    static const char *methods[] = {"GET", "POST", "PUT", "DELETE", "PATCH"};
    r.method = methods[pick(std::size(methods))];
    r.url = "https://api.example.com/items/" + std::to_string(++next_id) + "?page=2";
    r.params.push_back({"page", "2", "", true});
    for (int i = pick(3); i > 0; --i)
      r.headers.push_back(
          {"X-Trace-" + std::to_string(i), "t" + std::to_string(next_id), "", coin()});
    if (coin())
      r.headers.push_back({"Authorization", "Bearer TOKEN-" + std::to_string(next_id), "", true});
    switch (pick(3)) {
    case 0:
      r.auth.kind = AuthKind::bearer;
      r.auth.token = "SECRET-" + std::to_string(++next_id);
      break;
    case 1:
      r.auth.kind = AuthKind::basic;
      r.auth.username = "user";
      r.auth.password = "PASS-" + std::to_string(++next_id);
      break;
    default:
      break;
    }
    if (r.method != "GET") {
      r.body_mode = BodyMode::raw;
      r.raw_format = RawFormat::json;
      r.body = "{\"n\": " + std::to_string(next_id) + "}";
      // A body's type travels in its header, as the request editor sets it.
      r.headers.push_back({"Content-Type", "application/json", "", true});
    }
    return r;
  }
  RequestItem item(std::int64_t order) {
    RequestItem it;
    it.id = id("req-");
    it.name = name();
    it.request = request();
    it.order = order;
    return it;
  }
  std::vector<CollectionNode> nodes(int depth) {
    std::vector<CollectionNode> out;
    const int n = pick(4);
    for (int i = 0; i < n; ++i) {
      const std::int64_t order = 1000 * (i + 1);
      if (depth > 0 && pick(3) == 0) {
        FolderNode f;
        f.id = id("folder-");
        f.name = name();
        f.variables = rows();
        f.order = order;
        f.children = nodes(depth - 1);
        out.emplace_back(std::move(f));
      } else {
        out.emplace_back(item(order));
      }
    }
    return out;
  }
  LibraryCollection collection(int index) {
    LibraryCollection c;
    c.id = id("col-");
    c.name = name();
    c.variables = rows();
    c.order = 1000 * (index + 1);
    c.items = nodes(2);
    for (int i = pick(3); i > 0; --i)
      c.environments.push_back({id("env-"), name(), rows(), 1000 * (3 - i + 1)});
    if (!c.environments.empty() && coin())
      c.selected_environment_id = c.environments.front().id;
    return c;
  }
  RequestItem snapshot(std::uint64_t at) {
    RequestItem it = item(0);
    it.saved_at_ms = at;
    return it;
  }
};

struct Saved {
  persistence::ProfileTreeSnapshot snapshot;
  std::vector<persistence::WorkspaceName> workspaces;
};

Saved generate(unsigned seed) {
  Generator g{std::mt19937(seed)};
  Saved s;
  for (int i = g.pick(3) + 1; i > 0; --i)
    s.workspaces.push_back({g.id("ws-"), g.name()});
  s.snapshot.active_workspace_id = s.workspaces[g.pick(s.workspaces.size())].id;
  s.snapshot.settings.theme = g.name();
  s.snapshot.ui.sidebar_width = 300;
  s.snapshot.ui.code_panel_open = g.coin();
  s.snapshot.ui.response_split_fraction = 0.5f;
  for (int i = 0, n = g.pick(4); i < n; ++i)
    s.snapshot.collections.push_back(g.collection(i));
  for (int i = g.pick(3); i > 0; --i)
    s.snapshot.environments.push_back(
        {g.id("wenv-"), g.name(), g.rows(), 1000 * static_cast<std::int64_t>(3 - i + 1)});
  s.snapshot.globals = g.rows();
  // Newest first, as the root object keeps them.
  std::uint64_t at = 1'790'000'000'000;
  for (int i = g.pick(4); i > 0; --i)
    s.snapshot.history.push_back(g.snapshot(at -= 1 + g.pick(100'000'000)));
  for (int i = g.pick(3); i > 0; --i)
    s.snapshot.favorites.push_back(g.snapshot(at -= 1 + g.pick(1000)));
  for (int i = g.pick(3); i > 0; --i) {
    SessionTab tab;
    tab.id = "request-tab-" + std::to_string(i);
    tab.request = g.request();
    s.snapshot.session.tabs.push_back(std::move(tab));
  }
  if (!s.snapshot.session.tabs.empty())
    s.snapshot.session.active_request_tab_id = s.snapshot.session.tabs.back().id;
  if (!s.snapshot.environments.empty())
    s.snapshot.session.active_environment_id = s.snapshot.environments.front().id;
  s.snapshot.session.request_panel = RequestPanelTab::headers;
  return s;
}

std::vector<Environment> environments_of(const ProfileTree &tree) { return tree.environments; }

// Readable differences of two item lists.
std::string item_text(const RequestItem &i) {
  return i.id + " '" + i.name + "' order " + std::to_string(i.order) + " at " +
         std::to_string(i.saved_at_ms) + " response " + i.response_id.value_or("-") + "\n" +
         request_fingerprint_text(i.request);
}
void expect_items(const std::vector<RequestItem> &got, const std::vector<RequestItem> &want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(item_text(got[i]), item_text(want[i]));
}

TEST(StorageRoundTrip, GeneratedProfilesReadBackEqual) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    support::TempDir dir;
    const fs::path root = dir.path() / "data";
    const Saved saved = generate(seed);
    std::set<fs::path> aside;
    auto applied = storage::apply_tree_write_plan(
        persistence::write_profile_tree(root, saved.snapshot, saved.workspaces), aside);
    ASSERT_FALSE(applied.error) << *applied.error;

    persistence::LoadFailures failures;
    auto loaded = storage::load_profile_tree(root, failures);
    storage::UnreadPaths unread;
    const std::string active = *saved.snapshot.active_workspace_id;
    ASSERT_EQ(loaded.tree.active_workspace_id, active);
    storage::load_workspace_tree(root, active, true, loaded.tree, failures, unread);
    storage::restore_collection_environments(loaded.tree.collections,
                                             loaded.tree.session.collection_environment_ids);
    EXPECT_TRUE(failures.empty()) << failures.front().path << ": " << failures.front().error;
    EXPECT_TRUE(unread.files.empty() && unread.folders.empty() && loaded.unread.files.empty());

    const ProfileTree &t = loaded.tree;
    ASSERT_EQ(t.workspaces.size(), saved.workspaces.size());
    for (std::size_t i = 0; i < t.workspaces.size(); ++i) {
      EXPECT_EQ(t.workspaces[i].id, saved.workspaces[i].id);
      EXPECT_EQ(t.workspaces[i].name, saved.workspaces[i].name);
    }
    EXPECT_EQ(t.settings, saved.snapshot.settings);
    EXPECT_EQ(t.ui, saved.snapshot.ui);
    EXPECT_EQ(t.collections, saved.snapshot.collections);
    std::vector<Environment> envs = saved.snapshot.environments;
    EXPECT_EQ(environments_of(t), envs);
    EXPECT_EQ(t.globals, saved.snapshot.globals);
    expect_items(t.history, saved.snapshot.history);
    expect_items(t.favorites, saved.snapshot.favorites);
    EXPECT_EQ(t.history, saved.snapshot.history);
    EXPECT_EQ(t.favorites, saved.snapshot.favorites);
    EXPECT_EQ(t.session.tabs, saved.snapshot.session.tabs);
    EXPECT_EQ(t.session.active_request_tab_id, saved.snapshot.session.active_request_tab_id);
    EXPECT_EQ(t.session.active_environment_id, saved.snapshot.session.active_environment_id);
    EXPECT_EQ(t.session.request_panel, saved.snapshot.session.request_panel);
    if (HasFailure())
      return;
  }
}

// Every workspace has its own globals file, so its secret rows are its own: a secret set in one
// workspace never fills the same row of another, and the values older saves kept under one key
// for all of them stay readable in each workspace once a save has moved them.
TEST(StorageRoundTrip, EachWorkspaceKeepsItsOwnGlobalSecrets) {
  support::TempDir dir;
  const fs::path root = dir.path() / "data";
  const std::vector<persistence::WorkspaceName> workspaces = {{"ws-a", "A"}, {"ws-b", "B"}};
  auto save = [&](const std::string &active, const std::string &secret) {
    persistence::ProfileTreeSnapshot s;
    s.active_workspace_id = active;
    EnvVar row;
    row.key = "token";
    row.value = secret;
    row.secret = true;
    s.globals = {row};
    std::set<fs::path> aside;
    auto applied =
        storage::apply_tree_write_plan(persistence::write_profile_tree(root, s, workspaces), aside);
    ASSERT_FALSE(applied.error) << *applied.error;
  };
  auto token = [&](const std::string &workspace) -> std::string {
    persistence::LoadFailures failures;
    auto loaded = storage::load_profile_tree(root, failures);
    storage::UnreadPaths unread;
    storage::load_workspace_tree(root, workspace, true, loaded.tree, failures, unread);
    EXPECT_TRUE(failures.empty()) << failures.front().path << ": " << failures.front().error;
    if (loaded.tree.globals.size() != 1)
      return "<" + std::to_string(loaded.tree.globals.size()) + " rows>";
    return loaded.tree.globals[0].value;
  };
  const fs::path overlay = persistence::environment_secrets_overlay_path(root);

  save("ws-a", "a-secret");
  save("ws-b", "");
  EXPECT_EQ(token("ws-b"), "") << "A's secret shows in B";
  save("ws-b", "b-secret");
  EXPECT_EQ(token("ws-a"), "a-secret");
  EXPECT_EQ(token("ws-b"), "b-secret");
  // Cleared in A, it stays cleared and B keeps its own.
  save("ws-a", "");
  EXPECT_EQ(token("ws-a"), "");
  EXPECT_EQ(token("ws-b"), "b-secret");

  // A value under the key every workspace once shared: read in each, and kept for B when A,
  // the active one, saves its own.
  support::write_text_file(
      overlay, "{\n  \"values\": {\n    \"environment/__globals__.variables[0].value\": "
               "\"shared\"\n  }\n}\n");
  EXPECT_EQ(token("ws-a"), "shared");
  EXPECT_EQ(token("ws-b"), "shared");
  save("ws-a", "a-new");
  EXPECT_EQ(token("ws-a"), "a-new");
  EXPECT_EQ(token("ws-b"), "shared");
  EXPECT_EQ(support::read_text_file(overlay).find("\"environment/__globals__."), std::string::npos)
      << support::read_text_file(overlay);
}

} // namespace
