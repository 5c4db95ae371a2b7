// The sync side panel in the real window under its own X server, against a git daemon.
#include "domain/sync/sync_git.h"
#include "support/git_peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;

std::string probe_command(const fs::path &home, const std::string &args) {
  return "env -u QT_QPA_PLATFORM -u XDG_DATA_HOME HOME=" + home.string() +
         " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 "
         "1920x1080x24' " +
         std::string(SELVOR_BIN_DIR) + "/selvor-probe " + args;
}

// Runs a scenario of the window under its own X server on HOME/data against the repository at
// `url`; CI keeps the screenshots of every named step as artefacts.
void run_scenario(const std::string &name, const std::string &url, const fs::path &home,
                  const std::string &vars = {}) {
  fs::create_directories(home / "data");
  const auto out = home / "out.txt";
  const fs::path shots = std::getenv("SELVOR_KEEP_SHOTS")
                             ? fs::path(std::getenv("SELVOR_KEEP_SHOTS")) / name
                             : home / "shots";
  const std::string cmd =
      probe_command(home,
                    "window run " +
                        (fs::path(SELVOR_FIXTURES_DIR) / "scenarios" / (name + ".json")).string() +
                        " --data " + (home / "data").string() + " --shots " + shots.string() +
                        " --var URL=" + url + vars) +
      " > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
}

void run_sync_scenario(const std::string &name) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  run_scenario(name, peer->url(), dir.path());
}

TEST(MainRoad, TheSyncPanelConnectsPushesAndDeletesABranch) { run_sync_scenario("sync_panel"); }

// A repository behind a login: git asks for the password, which the panel's secret card takes
// masked, once an operation: the connect's settings branch and the push reuse the answer that
// its clone and its fetch were given.
// The connect form's URL box is the field's one frame, its placeholder in the box's font; the
// status bar's "Hide Sync" tip opens clear of its button.
TEST(MainRoad, TheSyncFormFieldHasOneFrameAndTheTipLeavesTheButtonShown) {
  support::TempDir dir;
  run_scenario("sync_form_and_tooltip", "unused", dir.path());
}

TEST(MainRoad, TheSyncPanelAsksForThePasswordGitWants) {
  auto peer = support::GitHttpPeer::start("tester", "s3cret");
  support::TempDir dir;
  std::string url = peer->url();
  url.insert(url.find("//") + 2, "tester@");
  run_scenario("sync_http_login", url, dir.path());
  if (::testing::Test::HasFatalFailure())
    return;
  auto heads = selvor::sync::run_sync_git(peer->bare(), {"for-each-ref", "--format=%(refname)"});
  ASSERT_TRUE(heads) << heads.error();
  EXPECT_NE(heads->find("refs/heads/settings"), std::string::npos) << *heads;
  // The answer went to git alone: no file of the data folder holds it.
  for (auto it = fs::recursive_directory_iterator(dir.path() / "data");
       it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) {
      EXPECT_EQ(support::read_text_file(it->path()).find("s3cret"), std::string::npos)
          << it->path();
    }
  }
}

// Encryption set up on the settings page, the passwords never shown, then a push.
TEST(MainRoad, TheSettingsPageSetsUpEncryptionBeforeAPush) { run_sync_scenario("sync_encryption"); }

// Another workspace chosen in the panel's workspace menu is what the panel shows and pushes;
// the window stays on its own workspace.
TEST(MainRoad, AChosenSyncWorkspaceLeavesTheWindowOnItsOwn) {
  run_sync_scenario("sync_workspace_choice");
}

// Two data folders of one profile, each with a request of its own: the first pushes, the second
// connects and its first sync asks; Merge Both keeps both sides and pushes them. Then, with the
// panel open on it and nothing changing, the window draws no frame.
TEST(MainRoad, ASecondDataFolderMergesBothOnItsFirstSync) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b";
  // One profile on two machines, the panel shown on both, not yet connected.
  run_scenario("sync_onboarded", peer->url(), a);
  if (::testing::Test::HasFatalFailure())
    return;
  fs::create_directories(b);
  fs::copy(a / "data", b / "data", fs::copy_options::recursive);
  run_scenario("sync_first_device", peer->url(), a);
  if (::testing::Test::HasFatalFailure())
    return;
  run_scenario("sync_second_device", peer->url(), b);
  if (::testing::Test::HasFatalFailure())
    return;
  auto log = selvor::sync::run_sync_git(peer->bare(), {"log", "--all", "-p", "--format=%s"});
  ASSERT_TRUE(log) << log.error();
  EXPECT_NE(log->find("127.0.0.1:9/first"), std::string::npos);
  EXPECT_NE(log->find("127.0.0.1:9/second"), std::string::npos);

  const auto out = b / "idle.txt";
  const std::string idle =
      probe_command(b, "window idle --size 1280x800 --data " + (b / "data").string() +
                           " --click sync-panel-toggle-button --seconds 2") +
      " > " + out.string() + " 2>&1";
  const int raw = std::system(idle.c_str());
  const std::string said = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << said;
  EXPECT_NE(said.find("{\"frames\": 0,"), std::string::npos) << said;
}

// Two machines of one data folder, the first's settings edited (each pair, from → to) and
// pushed; the second then runs `second` against the same remote and its settings are returned.
std::string
settings_after_use_remote(std::initializer_list<std::pair<std::string, std::string>> edits,
                          const char *second) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b";
  run_scenario("sync_onboarded", peer->url(), a);
  if (::testing::Test::HasFatalFailure())
    return {};
  fs::create_directories(b);
  fs::copy(a / "data", b / "data", fs::copy_options::recursive);
  const fs::path settings = a / "data" / "profile" / "settings.json";
  std::string text = support::read_text_file(settings);
  for (const auto &[from, to] : edits) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos)
      return {};
    text.replace(at, from.size(), to);
  }
  support::write_text_file(settings, text);
  run_scenario("sync_first_device", peer->url(), a);
  if (::testing::Test::HasFatalFailure())
    return {};
  run_scenario(second, peer->url(), b);
  return support::read_text_file(b / "data" / "profile" / "settings.json");
}

// The first machine's settings differ in the theme, which travels, and in two git panel choices,
// which stay each machine's own: after Use Remote on the second, no setting is left listed as
// differing, and the second keeps its own git panel.
TEST(MainRoad, UseRemoteLeavesNoSyncedSettingDifferent) {
  const std::string on_b =
      settings_after_use_remote({{R"("theme": "One Dark")", R"("theme": "Ayu Light")"},
                                 {R"("diff_split": true)", R"("diff_split": false)"},
                                 {R"("starts_open": false)", R"("starts_open": true)"}},
                                "sync_settings_remote");
  EXPECT_NE(on_b.find(R"("theme": "Ayu Light")"), std::string::npos) << on_b;
  EXPECT_NE(on_b.find(R"("diff_split": true)"), std::string::npos) << on_b;
}

// Use Remote answered on the settings page with the page open: the theme changes there and
// behind it, and the page's search still takes a click and the keys typed next.
TEST(MainRoad, UseRemoteOnTheSettingsPageLeavesItsSearchWorking) {
  const std::string on_b = settings_after_use_remote(
      {{R"("theme": "One Dark")", R"("theme": "Ayu Light")"}}, "sync_settings_remote_page");
  EXPECT_NE(on_b.find(R"("theme": "Ayu Light")"), std::string::npos) << on_b;
}

// The second machine's settings question waits while the first pushes again: Sync Now on the
// settings page asks the repository anew, so Use Remote takes the newest theme, not the one the
// connect read.
TEST(MainRoad, SyncNowWhileTheSettingsQuestionWaitsTakesTheNewestCopy) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b";
  run_scenario("sync_onboarded", peer->url(), a);
  if (::testing::Test::HasFatalFailure())
    return;
  fs::create_directories(b);
  fs::copy(a / "data", b / "data", fs::copy_options::recursive);
  const fs::path settings = a / "data" / "profile" / "settings.json";
  std::string text = support::read_text_file(settings);
  const std::string one_dark = R"("theme": "One Dark")";
  ASSERT_NE(text.find(one_dark), std::string::npos);
  text.replace(text.find(one_dark), one_dark.size(), R"("theme": "Ayu Light")");
  support::write_text_file(settings, text);
  run_scenario("sync_first_device", peer->url(), a);
  if (::testing::Test::HasFatalFailure())
    return;

  // Once the second machine's connect has read the settings branch, the first pushes again.
  const fs::path signal = dir.path() / "signal.txt";
  support::write_text_file(signal, "");
  std::thread other([&] {
    const fs::path read = selvor::sync::sync_clone_dir(b / "data") / "settings.json";
    for (int i = 0; i < 300; ++i) {
      std::error_code ec;
      if (fs::exists(read, ec) &&
          support::read_text_file(read).find("Ayu Light") != std::string::npos)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const fs::path clone = dir.path() / "elsewhere";
    const std::string git =
        "git -C '" + clone.string() + "' -c user.name=Other -c user.email=o@example.test ";
    std::string run = "git clone -q " + peer->url() + " '" + clone.string() + "' && " + git +
                      "checkout -q settings && sed -i 's/\"theme\": \"Ayu Light\"/\"theme\": "
                      "\"Gruvbox Dark\"/' '" +
                      (clone / "settings.json").string() + "' && " + git + "commit -qam newer && " +
                      git + "push -q origin settings";
    EXPECT_EQ(std::system(run.c_str()), 0) << run;
    support::write_text_file(signal, "pushed");
  });
  run_scenario("sync_settings_now_again", peer->url(), b, " --var SIGNAL=" + signal.string());
  other.join();
  const std::string on_b = support::read_text_file(b / "data" / "profile" / "settings.json");
  EXPECT_NE(on_b.find(R"("theme": "Gruvbox Dark")"), std::string::npos) << on_b;
}

// A second machine set up on its own has a workspace of its own: its connect finds no branch of
// that workspace, names the first machine's workspace and leads to it under Branches too.
TEST(MainRoad, AMachineOfItsOwnIsLedToTheWorkspaceAlreadySynced) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b";
  for (const fs::path &home : {a, b}) {
    run_scenario("sync_onboarded", peer->url(), home);
    if (::testing::Test::HasFatalFailure())
      return;
  }
  run_scenario("sync_first_device", peer->url(), a);
  if (::testing::Test::HasFatalFailure())
    return;
  run_scenario("sync_other_machine", peer->url(), b);
}

// An imported collection is one the program keeps in its data folder: it reaches the branch as a
// collection folder, and a second machine set up on its own is led from the Sync page to the
// workspace that holds it, where it comes back kept in a folder of the program's own.
TEST(MainRoad, AnImportedCollectionTravelsToASecondMachineLedFromTheSyncPage) {
  auto peer = support::GitDaemonPeer::start();
  support::TempDir dir;
  const fs::path a = dir.path() / "a", b = dir.path() / "b";
  const std::string collection =
      " --var COLLECTION=" + (fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                              "gothinkster__realworld__Conduit.postman_collection.json")
                                 .string();
  run_scenario("sync_import_first", peer->url(), a, collection);
  if (::testing::Test::HasFatalFailure())
    return;
  auto files = selvor::sync::run_sync_git(
      peer->bare(), {"log", "--all", "--name-only", "--format=", "--", "collections"});
  ASSERT_TRUE(files) << files.error();
  EXPECT_NE(files->find("collections/conduit--"), std::string::npos) << *files;
  EXPECT_NE(files->find("oc-folder-Auth/"), std::string::npos) << *files;
  run_scenario("sync_import_second", peer->url(), b);
  if (::testing::Test::HasFatalFailure())
    return;
  EXPECT_TRUE(fs::exists(b / "data" / "linked-collections" / "Conduit" / "opencollection.yml"));
}

// Git's message of a failed connect has several lines; the settings page draws each on a line
// of its own, as a text element cannot break at a line feed.
TEST(MainRoad, TheSettingsPageDrawsEachLineOfASyncMessage) {
  support::TempDir dir;
  run_scenario("settings_sync_message_lines", "file://" + (dir.path() / "none.git").string(),
               dir.path() / "home");
}

} // namespace
