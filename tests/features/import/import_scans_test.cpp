/*
 * Checks how a finished Bruno or Postman scan lands in app.import_scans. Each test hands a result
 * to apply_bruno_scan or apply_postman_scan and reads back the message, the entries and the
 * computed selection, which holds positions in entries and not kinds. The Bruno path also asks the
 * onboarding service whether the library holds a folder, so the fixture installs that service
 * before the test body runs. The last test calls this lookup directly with different spellings of
 * a path.
 */
#include "features/import/import_onboarding.h"
#include "features/import/import_scans.h"

#include "app/selvor_app.h"
#include "support/idle_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvor {
namespace {

// Notes the path before passing the question on, so a test sees which folders were asked about, in
// what order and spelling, while the answer stays the base's.
struct RecordingOnboarding : IdleOnboarding {
  std::vector<std::string> asked;
  bool library_has_collection_path(const SelvorApp &app, const std::string &path) override {
    asked.push_back(path);
    return IdleOnboarding::library_has_collection_path(app, path);
  }
};

class ImportScansTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The member initializer has already built the recorder when SetUp runs. The test keeps its
    // own typed handle because it reads asked through it.
    app.services.onboarding = onboarding;
    LibraryCollection linked;
    linked.id = "c1";
    linked.linked_path = "/home/u/bruno/linked";
    collections_mut(app).push_back(linked);
  }
  SelvorApp app;
  std::shared_ptr<RecordingOnboarding> onboarding = std::make_shared<RecordingOnboarding>();
};

ImportScanResult result_of(std::vector<ImportScanEntry> entries, std::string message = "found") {
  ImportScanResult r;
  r.found = !entries.empty();
  r.message = std::move(message);
  // The size has to be read before entries is moved from below; the 3 is a fixed number that the
  // summary check expects back.
  r.summary = {entries.size(), 3};
  r.entries = std::move(entries);
  return r;
}

TEST_F(ImportScansTest, ABrunoScanPreselectsTheFoldersNotLinkedYet) {
  // Set by hand so the check below shows that applying a result clears it.
  app.import_scans.bruno.running = true;
  apply_bruno_scan(app, result_of({{0, "New", "/home/u/bruno/new"},
                                   {1, "Linked", "/home/u/bruno/./linked/"},
                                   {1, "Old", "/home/u/bruno/old"},
                                   {2, "Gone", "/home/u/bruno/gone"},
                                   {3, "Broken", "/home/u/bruno/broken"}}));
  const ImportScanState &scan = app.import_scans.bruno;
  EXPECT_FALSE(scan.running);
  EXPECT_TRUE(scan.found);
  EXPECT_EQ(scan.message, "found");
  EXPECT_EQ(scan.summary, (ImportScanSummary{5, 3}));
  EXPECT_EQ(scan.entries.size(), 5u);
  // Positions 0 and 2 are kinds 0 and 1 with unlinked folders. Position 1 drops out because
  // "./linked/" names the folder linked in SetUp.
  EXPECT_EQ(scan.selected, (std::set<std::size_t>{0, 2}));
  // Missing and unusable folders are never offered, so the library is not asked about them.
  EXPECT_EQ(onboarding->asked,
            (std::vector<std::string>{"/home/u/bruno/new", "/home/u/bruno/./linked/",
                                      "/home/u/bruno/old"}));
}

TEST_F(ImportScansTest, APostmanScanPreselectsItsCollections) {
  apply_postman_scan(app, result_of({{0, "API", "/t/a.json"},
                                     {1, "Env", "/t/e.json"},
                                     {2, "History", "/t/h.json"},
                                     {0, "Other", "/t/b.json"},
                                     {3, "Backup", "/t/backup.json"}}));
  EXPECT_EQ(app.import_scans.postman.selected, (std::set<std::size_t>{0, 3}));
  EXPECT_TRUE(app.import_scans.bruno.entries.empty());
}

TEST_F(ImportScansTest, ANewResultReplacesTheOldOneAndTheUsersChoice) {
  apply_postman_scan(app, result_of({{0, "A", "/a"}, {0, "B", "/b"}, {0, "C", "/c"}}));
  // This choice must not outlive its entries: after the empty result, positions 1 and 2 would
  // point past the end of the list.
  app.import_scans.postman.selected = {1, 2};
  app.import_scans.postman.running = true;
  apply_postman_scan(app, result_of({}, "Postman is not installed"));
  const ImportScanState &scan = app.import_scans.postman;
  EXPECT_FALSE(scan.running);
  EXPECT_FALSE(scan.found);
  EXPECT_EQ(scan.message, "Postman is not installed");
  EXPECT_TRUE(scan.entries.empty());
  EXPECT_TRUE(scan.selected.empty());
  apply_postman_scan(app, result_of({{1, "Env", "/e"}, {0, "A", "/a"}}));
  EXPECT_EQ(app.import_scans.postman.selected, (std::set<std::size_t>{1}));
}

TEST_F(ImportScansTest, ANewScanOpensEveryFoldedGroup) {
  app.services.onboarding = std::make_shared<ImportOnboarding>();
  import_page::toggle_group_fold(app, 0, 1);
  import_page::toggle_group_fold(app, 1, 2);
  // The pointer is read again after both scans, so applying a result must change the page state in
  // place.
  ImportPageState *page = import_page_state(app);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->extras[0].collapsed, (std::set<std::uint8_t>{1}));
  ASSERT_EQ(page->extras[1].collapsed, (std::set<std::uint8_t>{2}));
  apply_postman_scan(app, result_of({{1, "Env", "/e"}}));
  apply_bruno_scan(app, result_of({{2, "Gone", "/g"}}));
  EXPECT_TRUE(page->extras[0].collapsed.empty());
  EXPECT_TRUE(page->extras[1].collapsed.empty());
}

TEST_F(ImportScansTest, TheLibraryHoldsAFolderWrittenAnotherWay) {
  ImportOnboarding plain;
  // Doubled slashes, "./" and a trailing slash do not matter, but letter case does, and neither a
  // relative path nor the parent folder counts as held.
  const std::vector<std::pair<const char *, bool>> rows = {
      {"/home/u/bruno/linked", true},    {"/home/u/bruno/linked/", true},
      {"/home/u//bruno/./linked", true}, {"/home/u/bruno/Linked", false},
      {"home/u/bruno/linked", false},    {"/home/u/bruno", false},
  };
  for (const auto &[path, held] : rows)
    EXPECT_EQ(plain.library_has_collection_path(app, path), held) << path;

  // A folder stored in its verbatim drive form is the folder a scan lists without the prefix;
  // a verbatim share, or a name Windows only takes with the prefix, keeps it.
  for (const char *stored :
       {R"(\\?\C:\Users\u\linked)", R"(\\?\UNC\srv\share\b)", R"(\\?\D:\x\con.txt)",
        R"(\\?\D:\y\dot.)", R"(\\?\D:\z\COM7)", R"(\\?\D:\w\Com10)"}) {
    LibraryCollection c;
    c.id = stored;
    c.linked_path = stored;
    collections_mut(app).push_back(c);
  }
  // CON and COM7 are device names in Windows, even with an extension, and a trailing dot would be
  // stripped, so those stored paths keep their prefix. Com10 is an ordinary name and loses it.
  const std::vector<std::pair<const char *, bool>> verbatim = {
      {R"(C:\Users\u\linked)", true}, {R"(c:\Users\u\linked)", false}, {R"(\\srv\share\b)", false},
      {R"(D:\x\con.txt)", false},     {R"(\\?\D:\x\con.txt)", true},   {R"(D:\y\dot.)", false},
      {R"(D:\z\COM7)", false},        {R"(D:\w\Com10)", true},
  };
  for (const auto &[path, held] : verbatim)
    EXPECT_EQ(plain.library_has_collection_path(app, path), held) << path;

  // Windows takes a name of at most 255 characters without the prefix; a longer one keeps it.
  for (const std::size_t length : {255u, 256u}) {
    const std::string name(length, 'n');
    LibraryCollection c;
    c.id = "long" + std::to_string(length);
    c.linked_path = R"(\\?\E:\)" + name;
    collections_mut(app).push_back(c);
    EXPECT_EQ(plain.library_has_collection_path(app, R"(E:\)" + name), length == 255) << length;
    // The prefix is dropped from the stored path and not from the one asked about, so at 255 the
    // prefixed spelling is not held.
    EXPECT_EQ(plain.library_has_collection_path(app, c.linked_path), length == 256) << length;
  }
}

} // namespace
} // namespace selvor
