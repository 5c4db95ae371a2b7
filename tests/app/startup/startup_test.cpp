// The whole start-up on the headless platform: essential loads, the main window with the root
// object, then the collections in two passes.
#include "app/services/empty_script_packages.h"
#include "app/startup/background_work.h"
#include "app/startup/recording_storage.h"
#include "app/startup/run_startup.h"
#include "app/startup/window_options.h"
#include "core/startup_trace.h"
#include "features/sync/app_git_sync.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace selvor {
namespace {

using testing::RecordingStorage;

// Without a request the result has no items, like a collection known only by its header. With one,
// collection("a", 1, true) holds a single request with id "a-r1".
LibraryCollection collection(std::string id, std::int64_t order, bool with_request) {
  LibraryCollection c;
  c.id = std::move(id);
  c.name = "Collection " + c.id;
  c.order = order;
  if (with_request) {
    RequestItem request;
    request.id = c.id + "-r1";
    request.name = "Get";
    c.items.push_back(std::move(request));
  }
  return c;
}

// Returns the labels in file order. Malformed lines are reported with EXPECT because ASSERT needs
// a function that returns void.
std::vector<std::string> trace_labels(const std::filesystem::path &file) {
  std::ifstream in(file);
  std::vector<std::string> labels;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_TRUE(line.starts_with("[startup] ")) << line;
    EXPECT_TRUE(line.ends_with(" ms")) << line;
    // The label is what lies between the prefix and the number.
    std::string label = line.substr(10, line.size() - 13);
    // Cuts the time off the end: "window opened 12.3" ends its last non-number character at the
    // space before 12.3, so "window opened " is kept and the loop below strips the space. A digit
    // inside the label survives, since the search stops at that space. If nothing but a number is
    // left, npos + 1 wraps to 0 and the label becomes empty.
    label = label.substr(0, label.find_last_not_of("0123456789.") + 1);
    while (!label.empty() && label.back() == ' ')
      label.pop_back();
    labels.push_back(label);
  }
  return labels;
}

// Runs a whole start against a RecordingStorage. A test fills `storage_`, and if needed
// `git_sync_` and `begin_early_`, before it calls start(), then looks at the app, the window, the
// trace file or the storage's log.
class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_selvor_actions();
    trace_ = dir_.path() / "trace.log";
    // Set before any start, because the tests read the trace from this file.
    setenv("SELVOR_STARTUP_TRACE", trace_.c_str(), 1);
    storage_->profile.workspaces = {{"ws-1", "Default"}};
    storage_->profile.active_workspace_id = "ws-1";
    storage_->profile.collections_deferred = true;
  }
  void TearDown() override { unsetenv("SELVOR_STARTUP_TRACE"); }

  // Starts and returns the root object once the first frame is drawn; the collection loads
  // are still queued when `settle` is false.
  gui::Entity<SelvorApp> start(bool settle = true) {
    StartupOptions options;
    options.services = default_app_services();
    options.services.storage = storage_;
    // Null keeps the git sync that default_app_services() chose.
    if (git_sync_)
      options.services.git_sync = git_sync_;
    options.data_folder = dir_.path() / "data";
    std::filesystem::create_directories(options.data_folder);
    // This callback is the only place where `window_` and `entity_` are filled, so both are
    // meaningful only after a window has opened.
    options.on_window_opened = [this](gui::WindowId id, const gui::Entity<SelvorApp> &e) {
      window_ = id;
      entity_ = e;
    };
    // Must come before the launch, which takes `options` by move.
    if (begin_early_)
      begin_essential_loads(options);
    // Shares `storage_` with the app through the shared_ptr, so the test sees the calls the start
    // made.
    on_app_launched(test_.app(), std::move(options));
    // Without `settle` the loop ends as soon as the window callback has filled `entity_`. It
    // relies on `entity_` being empty beforehand: a value left by an earlier start would skip the
    // loop.
    if (settle)
      test_.run_until_parked();
    else
      while (!entity_)
        test_.platform().run_until_parked();
    return *entity_;
  }
  // Gives write access to the root object, which save_profile_tree() needs since it takes a
  // non-const reference. Valid only once start() or a window callback has filled `entity_`.
  SelvorApp &app() { return const_cast<SelvorApp &>(entity_->read()); }

  // Declared before `test_`, and `entity_` after it, so members are destroyed in the order entity
  // handle, test app, folder.
  support::TempDir dir_;
  std::filesystem::path trace_;
  std::shared_ptr<RecordingStorage> storage_ = std::make_shared<RecordingStorage>();
  std::shared_ptr<GitSyncServices> git_sync_;
  gui::TestApp test_;
  std::optional<gui::Entity<SelvorApp>> entity_;
  gui::WindowId window_ = 0;
  // The essential loads begun before the launch, as the program does.
  bool begin_early_ = false;
};

TEST_F(StartupTest, TraceLabelsComeInOrderAndTheWindowShowsTheRoot) {
  // Both collections have order 1 and are served as b then a, so finding "a" first at the end
  // shows that the start sorted them and did not keep the storage's order.
  storage_->headers = {collection("b", 1, false), collection("a", 1, false)};
  storage_->full = {collection("b", 1, true), collection("a", 1, true)};
  start();
  auto labels = trace_labels(trace_);
  // Gives the index of the label's first appearance. A missing label fails the EXPECT and yields
  // labels.size(), so the other comparisons still run.
  auto pos = [&](std::string_view label) {
    auto it = std::find(labels.begin(), labels.end(), label);
    EXPECT_NE(it, labels.end()) << label;
    return it - labels.begin();
  };
  // Fixed order of the main stages; background stages may interleave between them.
  std::vector<std::string_view> main_road{
      "qarn run",         "profile manifest read", "storage sanitized", "themes ready",
      "essential loaded", "window opened",         "first frame"};
  // Comparing neighbours is enough, since six increasing steps put all seven labels in order.
  for (size_t i = 1; i < main_road.size(); ++i)
    EXPECT_LT(pos(main_road[i - 1]), pos(main_road[i])) << main_road[i];
  EXPECT_LT(pos("side files ready"), pos("themes ready"));
  EXPECT_LT(pos("fonts registered"), pos("window opened"));
  // A new user's first frame is the welcome page; its logo is decoded while the window is made,
  // and the window's build waits for it.
  EXPECT_LT(pos("essential loaded"), pos("logo decoded"));
  EXPECT_LT(pos("logo decoded"), pos("window opened"));
  EXPECT_LT(pos("collection headers loaded"), pos("collection headers installed"));
  EXPECT_LT(pos("collection headers installed"), pos("collections installed"));
  EXPECT_LT(pos("collections loaded"), pos("collections installed"));
  EXPECT_LT(pos("window opened"), pos("collection headers installed"));

  auto window = gui::TestWindow(test_, window_);
  EXPECT_EQ(*window.text_of("titlebar-brand"), "Selvor");
  EXPECT_TRUE(window.find("status-bar").has_value());
  EXPECT_FALSE(app().collections_loading);
  ASSERT_EQ(app().collections().size(), 2u);
  EXPECT_EQ(app().collections()[0].id, "a"); // equal order: by id
  EXPECT_FALSE(app().collections()[0].items.empty());
}

// Each tool probe starts a program, which would take the processor from the first frame.
TEST_F(StartupTest, TheToolProbesWaitForTheFirstFrame) {
  // Answers "not available" to both questions and notes, at the moment of each one, whether the
  // trace file already holds "first frame". The counters are atomic so that probes may be asked
  // from other threads.
  struct Probes : sync::AppGitSync {
    std::filesystem::path trace;
    std::atomic<int> asked{0};
    std::atomic<int> before_the_frame{0};
    bool git_cli_available() override { return note(); }
    bool github_cli_available() override { return note(); }
    bool note() {
      ++asked;
      if (support::read_text_file(trace).find("first frame") == std::string::npos)
        ++before_the_frame;
      return false;
    }
  };
  auto probes = std::make_shared<Probes>();
  probes->trace = trace_;
  git_sync_ = probes;
  start();
  // Without this count the next check would also pass if no probe had been asked at all.
  EXPECT_EQ(probes->asked, 2);
  EXPECT_EQ(probes->before_the_frame, 0);
}

TEST(CollectionInstall, HeadersFirstThenFullCollectionsAndOneMadeMeanwhileIsKept) {
  SelvorApp app;
  app.services = default_app_services();
  app.services.storage = std::make_shared<RecordingStorage>();
  // Puts the app in the state of a running load; the full install below is expected to clear the
  // flag.
  app.collections_loading = true;
  collections_mut(app).push_back(collection("earlier", 5, true));
  // "earlier" was in the library before the headers came. The headers go in front of it by order,
  // b (1) then a (2), and it ends up third.
  install_collection_headers(app, {collection("b", 1, false), collection("a", 2, false)});
  ASSERT_EQ(app.collections().size(), 3u);
  EXPECT_EQ(app.collections()[0].id, "b");
  EXPECT_EQ(app.collections()[2].id, "earlier");
  // Made by the user while the full load runs.
  collections_mut(app).push_back(collection("mine", 0, true));
  // The loaded collections replace their headers, which is why lib[0] now has items. "earlier" and
  // "mine" are in neither list and must survive behind them. "mine" has order 0, lower than b's 1,
  // yet is expected last: kept collections are not sorted in among the loaded ones.
  install_loaded_collections(app, {collection("b", 1, true), collection("a", 2, true)}, {});
  const auto &lib = app.collections();
  ASSERT_EQ(lib.size(), 4u);
  EXPECT_EQ(lib[0].id, "b");
  EXPECT_EQ(lib[1].id, "a");
  EXPECT_EQ(lib[2].id, "earlier");
  EXPECT_EQ(lib[3].id, "mine");
  EXPECT_FALSE(lib[0].items.empty());
  EXPECT_FALSE(app.collections_loading);
  // Headers that come after the full load are ignored.
  install_collection_headers(app, {collection("late", 0, false)});
  EXPECT_EQ(app.collections().size(), 4u);
}

TEST(CollectionInstall, SortsByOrderThenIdBytes) {
  std::vector<LibraryCollection> list{collection("b", 1, false), collection("Z", 1, false),
                                      collection("a", 0, false), collection("c", -3, false)};
  // Orders are signed, so c (-3) comes before a (0). Z and b share order 1 and fall back to the
  // id, where byte order puts "Z" (0x5A) before "b" (0x62); a comparison that ignores case would
  // swap them.
  sort_collections(list);
  std::vector<std::string> ids;
  for (auto &c : list)
    ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "a", "Z", "b"}));
}

TEST_F(StartupTest, LoadProblemsBecomeTheErrorStatusAndAFailedCollectionIsNeverWrittenOrMoved) {
  storage_->headers = {collection("good", 0, false), collection("broken", 1, false)};
  // "broken" has a header but no full version, and the problem path below names its folder.
  storage_->full = {collection("good", 0, true)};
  storage_->full_problems = {{"/c/broken/item.yml", "bad indentation"}};
  storage_->migrate_answers_true_for = {"good"};
  start();
  EXPECT_TRUE(app().status_is_error);
  EXPECT_EQ(app().status_message, "Selvor could not load /c/broken/item.yml: bad indentation");
  ASSERT_EQ(app().collections().size(), 2u);
  // Index 1 is "broken" (order 1, after "good" at 0): it stays in the library, still marked as
  // known by its header alone.
  EXPECT_TRUE(app().collections()[1].header_only);
  auto calls = storage_->calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "migrate good"), calls.end());
  // The storage logs a migration before it decides the answer, so a missing entry means that none
  // was even tried for "broken".
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "migrate broken"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "sync_linked_watcher"), calls.end());
  // The migration asked for a save.
  EXPECT_GE(storage_->saves(), 1);
}

// Whether the loads began before the launch or with it, the profile is read once and what it
// found reaches the window.
TEST_F(StartupTest, ProfileProblemsAreTheFirstStatus) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "begun before the launch" : "begun by the launch");
    // A new storage for each round keeps the logs apart, so the count of one profile load below
    // holds for that round alone.
    storage_ = std::make_shared<RecordingStorage>();
    storage_->profile.workspaces = {{"ws-1", "Default"}};
    storage_->profile.active_workspace_id = "ws-1";
    storage_->profile_problems = {{"settings.json", "expected value at line 1 column 1"}};
    storage_->profile.collections_deferred = false;
    begin_early_ = early;
    start();
    EXPECT_EQ(app().status_message,
              "Selvor could not load settings.json: expected value at line 1 column 1");
    auto calls = storage_->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "load_profile_tree"), 1);
    EXPECT_EQ(*gui::TestWindow(test_, window_).text_of("titlebar-brand"), "Selvor");
    // Drops this round's root object, so the next start cannot hand back the old one.
    entity_.reset();
  }
}

TEST_F(StartupTest, ClosingTheLastWindowSavesAndFlushes) {
  start();
  // Taken after the start, because the start itself may save.
  int before = storage_->saves();
  gui::TestWindow(test_, window_).platform_window().close();
  test_.run_until_parked();
  EXPECT_GT(storage_->saves(), before);
  auto calls = storage_->calls();
  ASSERT_FALSE(calls.empty());
  // The flush has to be the last storage call, since a save logged after it would have no flush
  // behind it.
  EXPECT_EQ(calls.back(), "flush_storage_writer");
}

// Launches without start(), which would replace the default storage with the recording one.
TEST_F(StartupTest, TheDefaultStorageSavesIntoTheDataFolderItLoadedFrom) {
  StartupOptions options;
  options.services = default_app_services();
  options.data_folder = dir_.path() / "data";
  options.on_window_opened = [this](gui::WindowId, const gui::Entity<SelvorApp> &e) {
    entity_ = e;
  };
  on_app_launched(test_.app(), std::move(options));
  test_.run_until_parked();
  app().services.storage->save_profile_tree(app());
  // The flush comes before the look at the disk, so a queued write is not missed.
  app().services.storage->flush_storage_writer();
  EXPECT_FALSE(app().status_is_error) << app().status_message;
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "data" / "profile" / "selvor.json"));
}

// With SELVOR_INPUT_GALLERY set the gallery is the one window: no main window and no root
// object, and its fields still take the key bindings.
TEST_F(StartupTest, TheInputGalleryOpensInPlaceOfTheMainWindow) {
  setenv("SELVOR_INPUT_GALLERY", "1", 1);
  StartupOptions options;
  options.services = default_app_services();
  options.services.storage = storage_;
  options.data_folder = dir_.path() / "data";
  std::filesystem::create_directories(options.data_folder);
  options.on_window_opened = [this](gui::WindowId, const gui::Entity<SelvorApp> &e) {
    entity_ = e;
  };
  on_app_launched(test_.app(), std::move(options));
  test_.run_until_parked();
  // Cleared before the first ASSERT, which could leave the test early and let the variable reach
  // later tests.
  unsetenv("SELVOR_INPUT_GALLERY");
  // Still empty because the window callback was never called; the window is therefore taken from
  // the app's own list below.
  EXPECT_FALSE(entity_.has_value());
  const auto windows = test_.app().windows();
  ASSERT_EQ(windows.size(), 1u);
  gui::TestWindow w(test_, windows[0]);
  w.draw();
  ASSERT_TRUE(w.find("gallery-field-0").has_value());
  EXPECT_FALSE(w.find("status-bar").has_value());
  ASSERT_TRUE(w.keystrokes("enter"));
  // Draws again so that the text read next reflects the key press.
  w.draw();
  EXPECT_EQ(*w.text_of("gallery-last-action"),
            "Last action from a single-line input: menu::Confirm");
}

// The main window's first bounds on screens of several sizes.
TEST(MainWindowOptions, OpensInsideThePrimaryDisplay) {
  struct Case {
    std::optional<gui::Bounds> display;
    gui::Bounds expected;
  };
  // The window wants 1040 by 720 and is centred on the display. On 1440 by 900 that gives x =
  // (1440 - 1040) / 2 = 200 and y = (900 - 720) / 2 = 90. The second display starts at x = 1920,
  // so x = 1920 + 440 = 2360. At 1024 by 768 only the width is cut, and y is still centred at 24;
  // at 800 by 600 both are cut. With no display the full size is used at the origin.
  const Case cases[] = {
      {gui::Bounds{{0, 0}, {1440, 900}}, gui::Bounds{{200, 90}, {1040, 720}}},
      {gui::Bounds{{1920, 0}, {1920, 1080}}, gui::Bounds{{2360, 180}, {1040, 720}}},
      // Narrower than the window: as wide as the screen, at its left edge.
      {gui::Bounds{{0, 0}, {1024, 768}}, gui::Bounds{{0, 24}, {1024, 720}}},
      {gui::Bounds{{0, 0}, {800, 600}}, gui::Bounds{{0, 0}, {800, 600}}},
      {std::nullopt, gui::Bounds{{0, 0}, {1040, 720}}},
  };
  for (const auto &c : cases) {
    const auto o = main_window_options(c.display, ReleaseChannel::Dev);
    ASSERT_TRUE(o.bounds.has_value());
    EXPECT_EQ(o.bounds->origin.x, c.expected.origin.x);
    EXPECT_EQ(o.bounds->origin.y, c.expected.origin.y);
    EXPECT_EQ(o.bounds->size.width, c.expected.size.width);
    EXPECT_EQ(o.bounds->size.height, c.expected.size.height);
    // The options carry the size a second time beside the bounds, and the two must agree.
    EXPECT_EQ(o.size.width, c.expected.size.width);
    EXPECT_EQ(o.size.height, c.expected.size.height);
  }
}

} // namespace
} // namespace selvor
