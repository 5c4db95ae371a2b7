// Turning chosen folders into linked collections of the library.
#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "features/sidebar/collection_folder_prep.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace selvor::sidebar {
namespace {

namespace fs = std::filesystem;

void write(const fs::path &p, const std::string &text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

const std::string request_file = "info:\n  name: Ping\n  type: http\nhttp:\n  method: GET\n  url: "
                                 "https://example.com/ping\n";

TEST(OpenSummaryMessage, SaysWhatHappened) {
  struct Case {
    OpenCollectionSummary s;
    const char *text;
  } cases[] = {
      {{1, 0, 0}, "Opened linked collection"},
      {{3, 0, 0}, "Opened 3 linked collections"},
      {{0, 1, 0}, "Collection already open"},
      {{1, 1, 1}, "Opened 1 collection; 1 already open; 1 failed"},
      {{2, 1, 0}, "Opened 2 collections; 1 already open"},
      {{0, 2, 0}, "2 already open"},
      {{0, 0, 1}, "1 failed"},
      {{0, 0, 0}, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(open_summary_message(c.s), c.text);
}

TEST(PrepareCollectionFolder, WritesTheManifestOnlyWhereNoneIs) {
  support::TempDir dir;
  // A name with a backslash before a quote: three backslashes and the quote.
  auto odd = dir.path() / "a\\\"b";
  fs::create_directories(odd);
  auto c = prepare_collection_folder(odd);
  ASSERT_TRUE(c) << c.error().message;
  EXPECT_EQ(c->name, "a\\\"b");
  EXPECT_EQ(support::read_text_file(odd / "opencollection.yml"),
            "opencollection: \"1.0.0\"\ninfo:\n  name: \"a\\\\\\\"b\"\n");
  EXPECT_TRUE(c->items.empty());
  EXPECT_EQ(c->linked_path, odd.string());
  EXPECT_EQ(c->id.size(), 36u);
  // A random id (version 4), not one that tells when the folder was opened.
  EXPECT_EQ(c->id[14], '4') << c->id;

  // An ordinary name keeps the three plain lines, byte for byte.
  auto plain = dir.path() / "orders";
  write(plain / "ping.yml", request_file);
  c = prepare_collection_folder(plain);
  ASSERT_TRUE(c) << c.error().message;
  EXPECT_EQ(support::read_text_file(plain / "opencollection.yml"),
            "opencollection: \"1.0.0\"\ninfo:\n  name: \"orders\"\n");
  EXPECT_EQ(c->name, "orders");
  EXPECT_EQ(c->items.size(), 1u);

  // An existing manifest is never rewritten; a blank name falls back to the folder's.
  auto named = dir.path() / "named";
  write(named / "opencollection.yml", "opencollection: \"1.0.0\"\ninfo:\n  name: ' Shop '\n");
  c = prepare_collection_folder(named);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, " Shop ");
  auto blank = dir.path() / "blank";
  write(blank / "opencollection.yml", "info:\n  name: '   '\n");
  c = prepare_collection_folder(blank);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->name, "blank");
  EXPECT_EQ(support::read_text_file(blank / "opencollection.yml"), "info:\n  name: '   '\n");

  // A folder name that is not UTF-8 (Latin-1 here) names the collection with U+FFFD in place
  // of the bad byte, not a stock name.
  auto latin1 = dir.path() / "caf\xe9";
  fs::create_directories(latin1);
  c = prepare_collection_folder(latin1);
  ASSERT_TRUE(c) << c.error().message;
  EXPECT_EQ(c->name, "caf\uFFFD");
  EXPECT_EQ(support::read_text_file(latin1 / "opencollection.yml"),
            "opencollection: \"1.0.0\"\ninfo:\n  name: \"caf\uFFFD\"\n");

  // Each open gives a fresh id.
  auto again = prepare_collection_folder(named);
  EXPECT_NE(again->id, prepare_collection_folder(named)->id);
}

TEST(PrepareCollectionFolder, Failures) {
  support::TempDir dir;
  write(dir.path() / "file.txt", "x");
  fs::create_directories(dir.path() / "dir-manifest" / "opencollection.yml");
  struct Case {
    fs::path path;
    std::string starts;
  } cases[] = {
      {"", "Can't open folder: "},
      {dir.path() / "file.txt", "Path is not a folder"},
      {dir.path() / "missing", "Path is not a folder"},
      {dir.path() / "dir-manifest", "Can't create opencollection.yml: File exists"},
  };
  for (const auto &c : cases) {
    auto r = prepare_collection_folder(c.path);
    ASSERT_FALSE(r) << c.path;
    EXPECT_TRUE(r.error().message.starts_with(c.starts)) << r.error().message;
  }
}

TEST(OpenCollectionPaths, CountsAndSavesOnlyWhenSomethingOpened) {
  support::TempDir dir;
  write(dir.path() / "one" / "ping.yml", request_file);
  write(dir.path() / "two" / "ping.yml", request_file);
  write(dir.path() / "file.txt", "x");
  SelvorApp app;
  auto storage = std::make_shared<testing::RecordingStorage>();
  app.services.storage = storage;
  app.layout.sidebar_collapsed = true;
  EXPECT_EQ(open_collection_paths(app, {}), "");
  EXPECT_EQ(storage->saves(), 0);
  EXPECT_EQ(open_collection_paths(app, {dir.path() / "one"}), "Opened linked collection");
  EXPECT_FALSE(app.layout.sidebar_collapsed);
  EXPECT_EQ(app.sidebar_view, SidebarView::collections);
  EXPECT_TRUE(app.expanded_collections.contains(app.collections()[0].id));
  EXPECT_EQ(open_collection_paths(
                app, {dir.path() / "one/", dir.path() / "two", dir.path() / "file.txt"}),
            "Opened 1 collection; 1 already open; 1 failed");
  EXPECT_EQ(app.collections().size(), 2u);
  EXPECT_EQ(storage->saves(), 2);
  EXPECT_EQ(open_collection_paths(app, {dir.path() / "two" / ".." / "two"}),
            "Collection already open");
  // Reached through a link, the folder is the one already open: a second entry would write
  // the same files.
  fs::create_directory_symlink(dir.path() / "one", dir.path() / "link");
  EXPECT_EQ(open_collection_paths(app, {dir.path() / "link"}), "Collection already open");
  EXPECT_EQ(storage->saves(), 2);
}

// Notices of files read otherwise than written stay on the status line until their file
// agrees: a saved request's goes, a read of its folder without it takes it away, and the
// status says what is left; a message that replaced them is left alone.
TEST(ToldNotices, EachGoesOnceItsFileAgrees) {
  SelvorApp app;
  LibraryCollection c;
  c.id = "lnk";
  c.linked_path = "/work/linked";
  for (const char *name : {"a.yml", "b.yml"}) {
    RequestItem item;
    item.id = std::string("oc-") + name;
    item.request.url = "http://127.0.0.1:9/?q=1";
    c.items.emplace_back(item);
  }
  app.library->push_back(c);
  const persistence::LoadFailures read{{"/work/linked/a.yml", "its rows differ (q=1)", true},
                                       {"/work/linked/b.yml", "its rows differ (q=1)", true}};
  tell_load_notices(app, read);
  EXPECT_EQ(app.status_message, "a.yml: its rows differ (q=1) (and 1 more)");
  withdraw_agreed_notices(app);
  EXPECT_EQ(app.status_message, "a.yml: its rows differ (q=1) (and 1 more)");
  // a.yml saved with an edit: its file is written as it reads.
  std::get<RequestItem>(collections_mut(app)[0].items[0]).request.url = "http://127.0.0.1:9/?q=2";
  withdraw_agreed_notices(app);
  EXPECT_EQ(app.status_message, "b.yml: its rows differ (q=1)");
  EXPECT_FALSE(app.status_is_error);
  // b.yml mended outside: the folder reads again without its notice.
  note_notices_reread(app, "lnk", {});
  EXPECT_EQ(app.status_message, "");
  EXPECT_FALSE(app.sidebar.told_notices);

  // After a load failure the notices follow it, and the failure stays when they go.
  set_status(app, "Selvor could not load x: broken", true);
  tell_load_notices(app, {{"/x", "broken", false}, read[1]});
  EXPECT_EQ(app.status_message, "Selvor could not load x: broken; b.yml: its rows differ (q=1)");
  note_notices_reread(app, "lnk", {});
  EXPECT_EQ(app.status_message, "Selvor could not load x: broken");
  EXPECT_TRUE(app.status_is_error);

  // Another message in their place is not touched.
  tell_load_notices(app, read);
  set_status(app, "Copied generated code");
  note_notices_reread(app, "lnk", {});
  EXPECT_EQ(app.status_message, "Copied generated code");
}

TEST(AssignCollectionId, RebuildsEnvironmentIdsFromTheNewId) {
  LibraryCollection c;
  c.id = "old";
  c.environments.push_back({"old/oc-env-dev", "Dev", {}, 0});
  c.selected_environment_id = "old/oc-env-dev";
  assign_collection_id(c, "new", "/tmp/x");
  EXPECT_EQ(c.environments[0].id, "new/oc-env-dev");
  EXPECT_EQ(c.selected_environment_id, "new/oc-env-dev");
  EXPECT_EQ(c.linked_path, "/tmp/x");
}

TEST(FolderDisplayName, LastPlainComponent) {
  EXPECT_EQ(folder_display_name("/a/b"), "b");
  EXPECT_EQ(folder_display_name("/a/b/"), "b");
  EXPECT_EQ(folder_display_name("/"), "/");
}

} // namespace
} // namespace selvor::sidebar
