// Syncs in their own processes: two data folders of one profile syncing in turn end equal, edits
// made on both sides end as the merge rules say, and a sync killed with SIGKILL at any moment
// loses nothing and leaves no temporary file.
#include "app/new_collection.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/window_shell_services.h"
#include "domain/sync/sync_git.h"
#include "features/history/history_entries.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "shell/request_tab.h"

#include "support/git_peers.h"
#include "support/process.h"
#include "support/run_command.h"
#include "support/session_keyring.h"
#include "support/started_program.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace selvor::sync {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program started on `data` in this process, `body` run on it, then closed as quitting
// closes it (which saves and waits for the writer).
void with_program(const fs::path &data, const std::function<void(SelvorApp &)> &body) {
  gui::TestApp test;
  std::optional<gui::Entity<SelvorApp>> entity;
  gui::WindowId window = 0;
  selvor::testing::start_program(test, data, window, entity);
  ASSERT_TRUE(entity);
  SelvorApp &app = const_cast<SelvorApp &>(entity->read());
  // Collections read in full after the start come in on later turns; a loaded machine may take
  // a while, and a body run over headers alone would compare empty collections.
  for (int i = 0;
       i < 6000 && std::ranges::any_of(app.collections(), &LibraryCollection::header_only); ++i) {
    std::this_thread::sleep_for(10ms);
    test.run_until_parked();
  }
  ASSERT_FALSE(std::ranges::any_of(app.collections(), &LibraryCollection::header_only))
      << "the collections of " << data << " were not read in full within a minute";
  body(app);
  gui::TestWindow(test, window).platform_window().close();
  test.run_until_parked();
}

std::string edit_url(int n) { return "http://127.0.0.1:9/edit-" + std::to_string(n); }

// A request sent to edit_url(n), put first in the history.
void send_edit(SelvorApp &app, int n) {
  RequestItem item;
  item.id = fmt::format("0190a000-0000-7000-8000-{:012}", n);
  item.name = edit_url(n);
  item.request.url = edit_url(n);
  item.saved_at_ms = 1767225600000 + n;
  app.history.insert(app.history.begin(), item);
}

void add_history(const fs::path &data, int n) {
  with_program(data, [&](SelvorApp &app) {
    app.settings.onboarding_done = true;
    send_edit(app, n);
    app.services.storage->save_profile_tree(app);
  });
}

std::vector<std::string> history_urls(const fs::path &data) {
  std::vector<std::string> urls;
  with_program(data, [&](SelvorApp &app) {
    EXPECT_FALSE(app.status_message.starts_with("Selvor could not load")) << app.status_message;
    for (const auto &h : app.history)
      urls.push_back(h.request.url);
  });
  return urls;
}

// What a killed sync may leave: kept folders, git's lock files in the clone, and scratch
// folders. Each process has one folder of its own for its scratch, swept by the next process
// once it is gone: after a sync only that sync's own stays, holding its lock alone.
std::vector<std::string> leftovers(const fs::path &data) {
  std::vector<std::string> found;
  const fs::path scratch = data / "local" / "tmp" / "sync", clone = sync_clone_dir(data);
  std::error_code ec;
  int processes = 0;
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path &p = it->path();
    const std::string name = p.filename().string();
    // This test's own program keeps one too.
    if (p.parent_path() == scratch && !name.starts_with(std::to_string(::getpid()) + "-"))
      ++processes;
    const bool scratch_file = p.parent_path().parent_path() == scratch && name != "owner.lock";
    const bool git_lock = p.native().starts_with(clone.native()) && name.ends_with(".lock");
    if (name.starts_with(".selvor-keep-") || scratch_file || git_lock)
      found.push_back(p.lexically_relative(data).string());
  }
  if (processes > 1)
    found.push_back(std::to_string(processes) + " process folders under local/tmp/sync");
  return found;
}

int sync_now(const fs::path &data, const fs::path &log, const std::vector<std::string> &more = {},
             const std::string &verb = "now") {
  std::vector<std::string> argv{std::string(SELVOR_BIN_DIR) + "/selvor-probe", "sync", verb,
                                data.string(), "-"};
  argv.insert(argv.end(), more.begin(), more.end());
  auto child = support::ChildProcess::spawn(argv, log);
  return child.wait();
}

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::ranges::sort(v);
  return v;
}

TEST(SyncProcesses, TwoDataFoldersSyncingInTurnEndEqualWithEveryEdit) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b", log = dir.path() / "sync.log",
                 scratch = dir.path() / "tmp";
  fs::create_directories(scratch);
  add_history(a, 0);
  fs::copy(a, b, fs::copy_options::recursive);
  add_history(b, 100);
  ASSERT_EQ(sync_now(a, log, {"--url", peer->url()}), 0) << support::read_text_file(log);
  // The second one's first sync finds data on both sides and merges them.
  ASSERT_EQ(sync_now(b, log, {"merge", "--url", peer->url()}, "choose"), 0)
      << support::read_text_file(log);
  std::vector<std::string> edits{edit_url(0), edit_url(100)};
  for (int round = 1; round <= 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto &[data, n] : {std::pair{a, round}, std::pair{b, 100 + round}}) {
      add_history(data, n);
      edits.push_back(edit_url(n));
      ASSERT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
    }
  }
  ASSERT_EQ(sync_now(a, log), 0) << support::read_text_file(log);
  const auto on_a = sorted(history_urls(a));
  EXPECT_EQ(on_a, sorted(history_urls(b)));
  EXPECT_EQ(on_a, sorted(edits));
}

// "-" names the workspace the program starts on for the headless push and preview as for the
// operations: the push reaches the workspace's branch, the preview then lists nothing, the
// collection kept in the program's own folder included.
TEST(SyncProcesses, TheHeadlessPushAndPreviewTakeADashForTheWorkspace) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path data = dir.path() / "a", log = dir.path() / "push.log";
  add_history(data, 0);
  with_program(data, [&](SelvorApp &app) {
    new_collection(app);
    RequestItem item;
    item.id = "oc-r.yml";
    item.name = "r";
    item.request.url = "http://127.0.0.1:9/r";
    collections_mut(app).back().items.emplace_back(item);
    app.services.storage->save_profile_tree(app);
  });
  ASSERT_EQ(sync_now(data, log, {"--url", peer->url()}, "push"), 0) << support::read_text_file(log);
  const auto branches =
      run_sync_git(peer->bare(), {"for-each-ref", "--format=%(refname)"}).value_or("");
  EXPECT_NE(branches.find("refs/heads/workspace-"), std::string::npos) << branches;
  EXPECT_EQ(sync_now(data, log, {}, "preview"), 0) << support::read_text_file(log);
  const std::string preview = support::read_text_file(log);
  EXPECT_NE(preview.find("\"entries\": []"), std::string::npos) << preview;
}

// The probe answers git's questions from its command line in order: with enough answers the
// sync reaches the login-protected remote; with none it stops at the first question, shown.
TEST(SyncProcesses, GitsQuestionsTakeTheProbesAnswersInOrder) {
  register_selvor_actions();
  auto http = support::GitHttpPeer::start("tester", "s3cret");
  support::TempDir dir;
  struct Case {
    const char *name;
    int pairs;
    int status;
    const char *step;
  } cases[] = {{"answered", 40, 0, "\"step\": \"idle\""},
               {"unanswered", 0, 0, "\"step\": \"git question\""}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir.path() / c.name, log = dir.path() / (std::string(c.name) + ".log");
    add_history(data, 0);
    std::vector<std::string> more{"--url", http->url()};
    for (int i = 0; i < c.pairs; ++i)
      more.insert(more.end(), {"--answer", "tester", "--answer", "s3cret"});
    EXPECT_EQ(sync_now(data, log, more), c.status) << support::read_text_file(log);
    const std::string out = support::read_text_file(log);
    EXPECT_NE(out.find(c.step), std::string::npos) << out;
    // The answers reach git and nothing else: no file of the data folder holds the password.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file()) {
        EXPECT_EQ(support::read_text_file(it->path()).find("s3cret"), std::string::npos)
            << it->path();
      }
    }
  }
  const auto branches =
      run_sync_git(http->bare(), {"for-each-ref", "--format=%(refname)"}).value_or("");
  EXPECT_NE(branches.find("refs/heads/"), std::string::npos) << branches;
}

// What the table below compares of a data folder: the shared collection, the history and the
// collection's environment rows.
struct ReadBack {
  std::string name;
  std::map<std::string, std::string> requests; // name to URL
  std::vector<std::string> ids;                // of the requests, in tree order
  std::vector<std::string> history;            // URLs, newest first
  std::vector<std::string> favorites;          // URLs
  std::map<std::string, std::string> environment;

  std::string text() const {
    std::string out = "collection " + name + "\n";
    for (const auto &[request, url] : requests)
      out += fmt::format("  {} {}\n", request, url);
    out += "ids";
    for (const auto &id : ids)
      out += " " + id;
    out += "\n";
    out += "history";
    for (const auto &url : history)
      out += " " + url;
    out += "\nfavorites";
    for (const auto &url : favorites)
      out += " " + url;
    out += "\nenvironment";
    for (const auto &[key, value] : environment)
      out += fmt::format(" {}={}", key, value);
    return out + "\n";
  }
};

LibraryCollection *collection_with_id(SelvorApp &app, const std::string &id) {
  for (auto &c : collections_mut(app))
    if (c.id == id)
      return &c;
  return nullptr;
}

ReadBack read_back(const fs::path &data, const std::string &collection) {
  ReadBack r;
  with_program(data, [&](SelvorApp &app) {
    for (const auto &h : app.history)
      r.history.push_back(h.request.url);
    for (const auto &f : app.favorites)
      r.favorites.push_back(f.request.url);
    const LibraryCollection *c = collection_with_id(app, collection);
    if (!c)
      return;
    r.name = c->name;
    for (const auto &node : c->items)
      if (const auto *item = std::get_if<RequestItem>(&node)) {
        r.requests[item->name] = item->request.url;
        r.ids.push_back(item->id);
      }
    for (const auto &env : c->environments)
      for (const auto &row : env.variables)
        r.environment[env.name + "." + row.key] = row.value;
  });
  return r;
}

// The head of every branch of the bare repository, to tell when syncing has gone quiet.
std::string heads(const fs::path &bare) {
  return run_sync_git(bare, {"for-each-ref", "--format=%(objectname) %(refname)"}).value_or("");
}

// B is A's profile as it was before a collection was made on A (filled by `fill`, then saved),
// so that B gets it from the branch into folders of its own; the collection's id.
std::string
collection_made_after_copy(const fs::path &a, const fs::path &b,
                           const std::function<void(SelvorApp &, LibraryCollection &)> &fill) {
  add_history(a, 0);
  fs::copy(a, b, fs::copy_options::recursive);
  std::string collection;
  with_program(a, [&](SelvorApp &app) {
    new_collection(app);
    LibraryCollection &c = collections_mut(app).back();
    collection = c.id;
    fill(app, c);
    app.services.storage->save_profile_tree(app);
  });
  return collection;
}

// Edits on two data folders of one profile, synced in turn until nothing more is pushed: both
// read back equal, and each row ends as the merge rules say. A (collections, history, an
// environment with a secret) encrypts and pushes first; B connects, merges and unlocks. The
// repository sits behind a login that git asks for, answered from the probe's command line.
TEST(SyncProcesses, EditsOnTwoDataFoldersEndAsTheMergeRulesSay) {
  // B's unlocked key is kept in the keyring between its runs of the probe.
  support::start_session_keyring();
  register_selvor_actions();
  auto peer = support::GitHttpPeer::start("tester", "s3cret");
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b", log = dir.path() / "sync.log",
                 secret = dir.path() / "password.txt";
  support::write_text_file(secret, "correct horse\n");
  const std::string url = "http://127.0.0.1:9/";
  const std::string collection =
      collection_made_after_copy(a, b, [&](SelvorApp &app, LibraryCollection &c) {
        c.name = "Orders";
        for (int n = 1; n <= 6; ++n) {
          RequestItem item;
          item.id = fmt::format("0190b000-0000-7000-8000-{:012}", n);
          item.name = "r" + std::to_string(n);
          item.request.url = url + "r" + std::to_string(n);
          item.saved_at_ms = 1767225600000;
          item.order = n * 1000;
          c.items.emplace_back(item);
        }
        CollectionEnvironment staging;
        staging.name = "Staging";
        staging.variables = {
            {.key = "base_url", .value = url + "staging", .kind = {}},
            {.key = "token", .value = "SAMPLE-SECRET", .secret = true, .kind = {}}};
        c.environments.push_back(staging);
        RequestItem favorite;
        favorite.id = "0190c000-0000-7000-8000-000000000001";
        favorite.name = "favorite";
        favorite.request.url = url + "favorite";
        favorite.saved_at_ms = 1767225600000;
        app.favorites.push_back(favorite);
      });
  auto synced = [&](const fs::path &data, std::vector<std::string> more = {},
                    const std::string &verb = "now") {
    // More than one run asks for: each git that reaches the remote asks both.
    for (int i = 0; i < 40; ++i)
      more.insert(more.end(), {"--answer", "tester", "--answer", "s3cret"});
    ASSERT_EQ(sync_now(data, log, more, verb), 0) << support::read_text_file(log);
    const std::string out = support::read_text_file(log);
    ASSERT_EQ(out.find("\"step\": \"git question\""), std::string::npos) << out;
  };
  synced(a, {"--url", peer->url()});
  synced(a, {"--secret-file", secret.string()}, "encrypt");
  synced(a);
  synced(b, {"merge", "--url", peer->url()}, "choose");
  synced(b, {"--secret-file", secret.string()}, "unlock");
  // Syncs A and B in turn, `first` first, until a whole round pushes nothing.
  auto until_quiet = [&](const fs::path &first, const fs::path &second) {
    for (int round = 0; round < 5; ++round) {
      const std::string before = heads(peer->bare());
      synced(first);
      synced(second);
      if (::testing::Test::HasFatalFailure() || heads(peer->bare()) == before)
        return;
    }
    ADD_FAILURE() << "the syncs did not go quiet";
  };
  until_quiet(a, b);
  {
    const ReadBack on_b = read_back(b, collection);
    EXPECT_EQ(on_b.text(), read_back(a, collection).text());
    EXPECT_EQ(on_b.environment,
              (std::map<std::string, std::string>{{"Staging.base_url", url + "staging"},
                                                  {"Staging.token", "SAMPLE-SECRET"}}));
    EXPECT_EQ(on_b.favorites, std::vector<std::string>{url + "favorite"});
    EXPECT_EQ(on_b.requests.size(), 6u);
  }

  auto request = [](int n) { return "r" + std::to_string(n); };
  // An edit of request n to `to`, stamped `at` ms after the start.
  auto edit = [&](int n, const std::string &to, std::uint64_t at) {
    return [=, &collection](SelvorApp &app) {
      for (auto &node : collection_with_id(app, collection)->items)
        if (auto *item = std::get_if<RequestItem>(&node); item && item->name == request(n)) {
          item->request.url = url + to;
          item->saved_at_ms = 1767225600000 + at;
        }
    };
  };
  auto remove = [&](int n) {
    return [=, &collection](SelvorApp &app) {
      std::erase_if(collection_with_id(app, collection)->items, [&](const CollectionNode &node) {
        const auto *item = std::get_if<RequestItem>(&node);
        return item && item->name == request(n);
      });
    };
  };
  auto rename = [&](const std::string &name) {
    return [=, &collection](SelvorApp &app) { collection_with_id(app, collection)->name = name; };
  };
  auto sent = [](int n) { return [=](SelvorApp &app) { send_edit(app, n); }; };
  // The Staging environment's secret token set to `to`.
  auto token = [&](const std::string &to) {
    return [=, &collection](SelvorApp &app) {
      for (auto &env : collection_with_id(app, collection)->environments)
        for (auto &row : env.variables)
          if (row.key == "token")
            row.value = to;
    };
  };
  using Edit = std::function<void(SelvorApp &)>;
  auto both = [](const Edit &x, const Edit &y) {
    return [=](SelvorApp &app) {
      x(app);
      y(app);
    };
  };
  struct Row {
    const char *name;
    Edit on_a, on_b;
    bool b_first;
    std::map<int, std::string> requests; // what the edited requests end as
    const char *collection_name;
    std::vector<std::string> history;
    std::vector<std::string> in_branch_history; // URLs a commit of the branch still holds
    const char *token = "SAMPLE-SECRET";        // what the environment's secret ends as
  };
  const std::vector<Row> rows{
      // The later stamp wins; A's version, pushed first, stays in the branch's history.
      {"one request on both",
       edit(1, "a-1", 10),
       edit(1, "b-1", 20),
       false,
       {{1, "b-1"}},
       "Orders",
       {edit_url(0)},
       {url + "a-1"}},
      {"two requests",
       edit(2, "a-2", 30),
       edit(3, "b-3", 30),
       false,
       {{2, "a-2"}, {3, "b-3"}},
       "Orders",
       {edit_url(0)},
       {}},
      // Changed while deleted on the other side: the edit comes back, whichever side deleted.
      {"delete here and edit there",
       both(remove(4), edit(5, "a-5", 40)),
       both(edit(4, "b-4", 40), remove(5)),
       false,
       {{4, "b-4"}, {5, "a-5"}},
       "Orders",
       {edit_url(0)},
       {}},
      // Both sides changed the collection's record: the side that merges keeps its own name.
      {"a collection renamed there while a request is edited here",
       edit(6, "a-6", 50),
       rename("Renamed there"),
       true,
       {{6, "a-6"}},
       "Orders",
       {edit_url(0)},
       {}},
      {"history on both",
       sent(2),
       sent(1),
       false,
       {},
       "Orders",
       {edit_url(2), edit_url(1), edit_url(0)},
       {}},
      // Changed on both: neither goes back to the branch's old value; the one that syncs last
      // keeps its own.
      {"a secret changed on both",
       token("A-SECRET"),
       token("B-SECRET"),
       false,
       {},
       "Orders",
       {edit_url(2), edit_url(1), edit_url(0)},
       {},
       "B-SECRET"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    with_program(a, [&](SelvorApp &app) {
      row.on_a(app);
      app.services.storage->save_profile_tree(app);
    });
    with_program(b, [&](SelvorApp &app) {
      row.on_b(app);
      app.services.storage->save_profile_tree(app);
    });
    if (row.b_first)
      until_quiet(b, a);
    else
      until_quiet(a, b);
    if (::testing::Test::HasFatalFailure())
      return;
    const ReadBack on_a = read_back(a, collection);
    EXPECT_EQ(on_a.text(), read_back(b, collection).text());
    EXPECT_EQ(on_a.name, row.collection_name);
    EXPECT_EQ(on_a.history, row.history);
    EXPECT_EQ(on_a.environment.at("Staging.token"), row.token);
    for (const auto &[n, to] : row.requests) {
      auto it = on_a.requests.find(request(n));
      ASSERT_NE(it, on_a.requests.end()) << n;
      EXPECT_EQ(it->second, url + to) << n;
    }
    auto branch = run_sync_git(peer->bare(), {"log", "--all", "-p", "--format=%s"});
    ASSERT_TRUE(branch) << branch.error();
    for (const auto &kept : row.in_branch_history)
      EXPECT_NE(branch->find(kept), std::string::npos) << kept;
  }
  // Nothing of the environment is in the clear in any object of the repository.
  auto objects = run_sync_git(peer->bare(), {"cat-file", "--batch-all-objects", "--batch"});
  ASSERT_TRUE(objects) << objects.error();
  for (const std::string &clear : {std::string("SAMPLE-SECRET"), std::string("A-SECRET"),
                                   std::string("B-SECRET"), url + "staging"})
    EXPECT_EQ(objects->find(clear), std::string::npos) << clear;
}

// One collection of one request, "r", made on A and taken by B from the branch, both synced
// once; the collection's id.
std::string shared_request(const fs::path &a, const fs::path &b, const std::string &url) {
  std::string collection = collection_made_after_copy(a, b, [](SelvorApp &, LibraryCollection &c) {
    RequestItem item;
    // A linked collection's request is named by its file.
    item.id = "oc-r.yml";
    item.name = "r";
    item.request.url = "http://127.0.0.1:9/auth/signin";
    item.saved_at_ms = 1767225600000;
    c.items.emplace_back(item);
  });
  const fs::path log = a.parent_path() / "sync.log";
  EXPECT_EQ(sync_now(a, log, {"--url", url}), 0) << support::read_text_file(log);
  EXPECT_EQ(sync_now(b, log, {"merge", "--url", url}, "choose"), 0) << support::read_text_file(log);
  return collection;
}

// The request of `collection` edited in a tab to `to` and saved as the window saves it.
void save_in_tab(const fs::path &data, const std::string &collection, const std::string &to) {
  with_program(data, [&](SelvorApp &app) {
    const LibraryCollection *c = collection_with_id(app, collection);
    ASSERT_NE(c, nullptr);
    const auto *item = std::get_if<RequestItem>(&c->items.front());
    ASSERT_NE(item, nullptr);
    shell::RequestTab tab;
    tab.id = "request-tab-900";
    tab.request = item->request;
    tab.request.url = to;
    tab.collection_id = c->id;
    tab.saved_request_id = item->id;
    // The tab of an earlier save is open again from the session: this one takes its place.
    std::erase_if(app.shell.tabs.request_tabs, [&](const auto &t) { return t.id == tab.id; });
    app.shell.tabs.request_tabs.push_back(tab);
    app.services.window_shell->save_request_to_collection(app, tab.id);
  });
}

// Two syncs on each data folder in turn; then both hold `url` in the shared request.
void both_end_with(const fs::path &a, const fs::path &b, const fs::path &log,
                   const std::string &collection, const std::string &url) {
  for (int round = 0; round < 2; ++round)
    for (const fs::path &data : {a, b})
      ASSERT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
  for (const fs::path &data : {a, b})
    EXPECT_EQ(read_back(data, collection).requests["r"], url) << data.filename();
}

// Two machines save the same request a little apart; after two syncs each, in either order of
// the saves, both hold the later save and nothing flips back.
TEST(SyncProcesses, TheLaterOfTwoSavesOfOneRequestEndsOnBothMachines) {
  register_selvor_actions();
  struct Row {
    const char *name;
    bool a_saves_first;
  };
  for (const Row &row : {Row{"A saves first", true}, Row{"B saves first", false}}) {
    SCOPED_TRACE(row.name);
    auto peer = support::GitDaemonPeer::start();
    support::TempDir dir;
    const fs::path a = dir.path() / "a", b = dir.path() / "b", log = dir.path() / "sync.log";
    const std::string collection = shared_request(a, b, peer->url());
    const fs::path &earlier = row.a_saves_first ? a : b, &later = row.a_saves_first ? b : a;
    save_in_tab(earlier, collection, "http://127.0.0.1:9/auth/signin/h2");
    std::this_thread::sleep_for(5ms);
    save_in_tab(later, collection, "http://127.0.0.1:9/auth/signin/h1");
    both_end_with(a, b, log, collection, "http://127.0.0.1:9/auth/signin/h1");
  }
}

// A request file a pull writes keeps the save stamp it came with, not the time of the pull: a
// save made on the other machine before that pull, pushed after it, is newer than the pulled
// version and ends on both machines.
TEST(SyncProcesses, ASaveOlderThanTheOtherMachinesPullStillWins) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b", log = dir.path() / "sync.log";
  const std::string collection = shared_request(a, b, peer->url());
  save_in_tab(a, collection, "http://127.0.0.1:9/auth/signin/first");
  ASSERT_EQ(sync_now(a, log), 0) << support::read_text_file(log);
  save_in_tab(a, collection, "http://127.0.0.1:9/auth/signin/second");
  std::this_thread::sleep_for(20ms);
  ASSERT_EQ(sync_now(b, log), 0) << support::read_text_file(log);
  both_end_with(a, b, log, collection, "http://127.0.0.1:9/auth/signin/second");
}

// git killed inside `worktree add` leaves the worktree locked with a HEAD of zeros, its folder
// in the killed run's scratch; the next sync prunes it, makes its worktree again and pushes.
TEST(SyncProcesses, ASyncAfterOneKilledInsideWorktreeAddPrunesTheStuckWorktree) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b", log = dir.path() / "sync.log";
  const std::string collection = shared_request(a, b, peer->url());
  ASSERT_FALSE(::testing::Test::HasFailure());
  const fs::path dead_run = a / "local" / "tmp" / "sync" / "999999-0123456789ab";
  fs::create_directories(dead_run / "selvor-sync-base-0");
  for (const fs::path &f : {dead_run.parent_path(), dead_run})
    ::chmod(f.c_str(), 0700);
  support::write_text_file(dead_run / "owner.lock", "");
  const fs::path stuck = sync_clone_dir(a) / ".git" / "worktrees" / "selvor-sync-base-0";
  fs::create_directories(stuck);
  support::write_text_file(stuck / "locked", "initializing");
  support::write_text_file(stuck / "gitdir",
                           (dead_run / "selvor-sync-base-0" / ".git").string() + "\n");
  support::write_text_file(stuck / "commondir", "../..\n");
  support::write_text_file(stuck / "HEAD", std::string(40, '0') + "\n");
  save_in_tab(a, collection, "http://127.0.0.1:9/auth/signin/after-kill");
  ASSERT_EQ(sync_now(a, log), 0) << support::read_text_file(log);
  EXPECT_FALSE(fs::exists(stuck));
  EXPECT_FALSE(fs::exists(dead_run));
  ASSERT_EQ(sync_now(b, log), 0) << support::read_text_file(log);
  EXPECT_EQ(read_back(b, collection).requests["r"], "http://127.0.0.1:9/auth/signin/after-kill");
}

// The ids of a data folder's history, newest first.
std::vector<std::string> history_ids(const fs::path &data) {
  std::vector<std::string> ids;
  with_program(data, [&](SelvorApp &app) {
    for (const auto &h : app.history)
      ids.push_back(h.id);
  });
  return ids;
}

// A killed export leaves the file it was writing in the clone's work tree, outside any commit:
// empty (killed between its open and its write), cut short, or whole for an entry no commit
// holds. The next sync neither reads it as the branch's nor pushes it.
TEST(SyncProcesses, AFileAKilledExportLeftInTheCloneIsNeitherReadNorPushed) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path data = dir.path() / "a", log = dir.path() / "sync.log",
                 clone = sync_clone_dir(data);
  add_history(data, 0);
  ASSERT_EQ(sync_now(data, log, {"--url", peer->url()}), 0) << support::read_text_file(log);
  // The workspace's branch, which the clone may not have checked out now.
  const auto branch = run_sync_git(
      clone, {"for-each-ref", "--format=%(refname)", "refs/remotes/origin/workspace-*"});
  ASSERT_TRUE(branch && !branch->empty()) << (branch ? *branch : branch.error().message);
  const auto tracked = run_sync_git(clone, {"ls-tree", "-r", "--name-only", *branch, "history"});
  ASSERT_TRUE(tracked && !tracked->empty()) << (tracked ? *tracked : tracked.error().message);
  const std::string path = tracked->substr(0, tracked->find('\n'));
  const fs::path snapshot = clone / path;
  const std::string whole = run_sync_git(clone, {"show", *branch + ":" + path}).value_or("");
  const std::string stray_id = "0190a000-0000-7000-8000-000000000999";
  std::string other = whole;
  for (std::size_t at; (at = other.find(fmt::format("{:012}", 0))) != std::string::npos;)
    other.replace(at, 12, "000000000999");
  ASSERT_NE(other.find(stray_id), std::string::npos) << whole;
  const auto ids = history_ids(data);
  const struct {
    const char *name;
    std::string text;
  } rows[] = {{"empty", ""},
              {"cut short", whole.substr(0, whole.find("extensions:"))},
              {"whole, of an entry no commit holds", other}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path stray = snapshot.parent_path() / (stray_id + ".yml");
    support::write_text_file(stray, row.text);
    EXPECT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
    EXPECT_FALSE(fs::exists(stray));
    fs::remove(stray);
    EXPECT_EQ(history_ids(data), ids);
    auto pushed = run_sync_git(peer->bare(), {"log", "--all", "--format=", "--name-only"});
    ASSERT_TRUE(pushed) << pushed.error();
    EXPECT_EQ(pushed->find(stray_id), std::string::npos) << *pushed;
  }
}

// The process that answers for the keyring on this test's session bus; 0 when none does.
pid_t keyring_daemon_pid() {
  const auto reply = support::run_command(
      "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>&1");
  const auto at = reply.out.find("uint32 ");
  return at == std::string::npos ? 0 : static_cast<pid_t>(std::atol(reply.out.c_str() + at + 7));
}

// The keyring stopped, as a loaded machine's may keep a caller waiting; it answers again once
// released, and at the latest when this goes, so later tests of the process find it.
class StoppedSyncKeyring {
public:
  explicit StoppedSyncKeyring(pid_t pid) : pid_(pid) { ::kill(pid_, SIGSTOP); }
  StoppedSyncKeyring(const StoppedSyncKeyring &) = delete;
  StoppedSyncKeyring &operator=(const StoppedSyncKeyring &) = delete;
  ~StoppedSyncKeyring() { release(); }
  void release() {
    if (std::exchange(stopped_, false))
      ::kill(pid_, SIGCONT);
  }

private:
  pid_t pid_;
  bool stopped_ = true;
};

// A key the probe's step makes goes to the keyring only once its derivation is back; a keyring
// slow to answer then must not see the probe end first, or the next run has no key and pushes
// the environments nowhere.
TEST(SyncProcesses, AKeyMadeByAStepIsKeptWhenTheKeyringAnswersLate) {
  support::start_session_keyring();
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path data = dir.path() / "a", log = dir.path() / "sync.log",
                 secret = dir.path() / "password.txt";
  support::write_text_file(secret, "correct horse\n");
  add_history(data, 0);
  ASSERT_EQ(sync_now(data, log, {"--url", peer->url()}), 0) << support::read_text_file(log);
  const pid_t keyring = keyring_daemon_pid();
  ASSERT_GT(keyring, 0) << "no keyring answers on the session bus";
  {
    StoppedSyncKeyring stopped(keyring);
    auto child = support::ChildProcess::spawn({std::string(SELVOR_BIN_DIR) + "/selvor-probe",
                                               "sync", "encrypt", data.string(), "-",
                                               "--secret-file", secret.string()},
                                              log);
    // A probe that does not wait for the keyring ends meanwhile; one that waits ends after.
    for (int i = 0; i < 500 && child.running(); ++i)
      std::this_thread::sleep_for(10ms);
    stopped.release();
    while (child.running())
      std::this_thread::sleep_for(10ms);
  }
  const std::string out = support::read_text_file(log);
  ASSERT_NE(out.find("\"step\": \"recovery key\""), std::string::npos) << out;
  with_program(data, [&](SelvorApp &app) {
    ASSERT_TRUE(app.active_workspace_id);
    EXPECT_TRUE(app.unlocked_env_keys.all().contains(*app.active_workspace_id)) << out;
  });
}

// SELVOR_SYNC_KILLS sets the number of kills (30 unless given).
int kill_count() {
  const char *given = std::getenv("SELVOR_SYNC_KILLS");
  return given && std::atoi(given) > 0 ? std::atoi(given) : 30;
}

TEST(SyncKill, ASyncKilledAtAnyMomentLosesNothingAndLeavesNoTemporaryFile) {
  register_selvor_actions();
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b", log = dir.path() / "sync.log",
                 scratch = dir.path() / "tmp";
  fs::create_directories(scratch);
  add_history(a, 0);
  fs::copy(a, b, fs::copy_options::recursive);
  ASSERT_EQ(sync_now(a, log, {"--url", peer->url()}), 0) << support::read_text_file(log);
  ASSERT_EQ(sync_now(b, log, {"merge", "--url", peer->url()}, "choose"), 0)
      << support::read_text_file(log);

  // One unkilled run gives the span the kills fall in.
  const auto started = std::chrono::steady_clock::now();
  add_history(a, 1);
  ASSERT_EQ(sync_now(a, log), 0) << support::read_text_file(log);
  const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);

  std::mt19937 random(53);
  std::vector<std::string> edits{edit_url(0), edit_url(1)};
  const int kills = kill_count();
  for (int round = 2; round < 2 + kills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A and B in turn, each edit synced by a run that is killed, then by one that finishes.
    const fs::path &data = round % 2 ? b : a;
    edits.push_back(edit_url(round));
    add_history(data, round);
    // Its own scratch folders, which a kill leaves behind, go into this test's folder.
    auto child = support::ChildProcess::spawn({"env", "TMPDIR=" + scratch.string(),
                                               std::string(SELVOR_BIN_DIR) + "/selvor-probe",
                                               "sync", "now", data.string(), "-"},
                                              log);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(random() % std::max<std::int64_t>(1, span.count())));
    ::kill(-child.pid(), SIGKILL);
    ::kill(child.pid(), SIGKILL);
    (void)child.wait();
    // A git the kill orphaned finishes on its own.
    std::this_thread::sleep_for(200ms);
    // Every file of the profile still reads, with this folder's edit.
    const auto urls = history_urls(data);
    EXPECT_NE(std::ranges::find(urls, edit_url(round)), urls.end());
    ASSERT_EQ(sync_now(data, log), 0) << support::read_text_file(log);
    const auto left = leftovers(data);
    EXPECT_TRUE(left.empty()) << left.front();
  }
  ASSERT_EQ(sync_now(a, log), 0) << support::read_text_file(log);
  ASSERT_EQ(sync_now(b, log), 0) << support::read_text_file(log);
  ASSERT_EQ(sync_now(a, log), 0) << support::read_text_file(log);
  for (const fs::path &data : {a, b}) {
    const auto left = leftovers(data);
    EXPECT_TRUE(left.empty()) << left.front();
  }
  const auto on_a = sorted(history_urls(a));
  EXPECT_EQ(on_a, sorted(history_urls(b)));
  EXPECT_EQ(on_a, sorted(edits));
  auto pushed = run_sync_git(peer->bare(), {"log", "--all", "-p", "--format=%s"});
  ASSERT_TRUE(pushed) << pushed.error();
  for (const auto &edit : edits)
    EXPECT_NE(pushed->find(edit), std::string::npos) << edit;
}

} // namespace
} // namespace selvor::sync
