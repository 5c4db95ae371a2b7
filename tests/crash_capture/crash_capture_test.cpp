#include "app/build_info.h"
#include "app/selvor_app.h"
#include "core/storage/data_root.h"
#include "crash_capture/crash_capture.h"
#include "domain/crash/crash_mask.h"
#include "domain/crash/crash_record.h"
#include "domain/persistence/data_layout.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/process.h"
#include "support/started_program.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace selvor::crash {
namespace {
namespace fs = std::filesystem;

const fs::path bin = fs::canonical(SELVOR_BIN_DIR);
const std::string selvor = (bin / "selvor").string();
const std::string probe = (bin / "selvor-probe").string();

// HOME and the runtime folder in a temporary folder, capture on.
struct CrashHome {
  support::TempDir dir;
  // What the variables held before, put back afterwards for the tests that follow.
  std::vector<std::pair<const char *, std::optional<std::string>>> saved;
  void set(const char *name, const char *value) {
    const char *was = std::getenv(name);
    saved.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  explicit CrashHome(const char *test) {
    fs::create_directories(dir.path() / "run");
    set("HOME", dir.path().c_str());
    set("XDG_DATA_HOME", nullptr);
    set("XDG_RUNTIME_DIR", (dir.path() / "run").c_str());
    set("SELVOR_GENERATE_MINIDUMPS", "1");
    set("SELVOR_CRASH_TEST", test);
  }
  ~CrashHome() {
    // Each name is saved once, so the order of putting back does not matter.
    for (const auto &[name, value] : saved) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }
  // The folders of the crash sockets of the runs started here.
  std::vector<fs::path> socket_folders() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(dir.path() / "run" / "selvor-crash", ec))
      out.push_back(e.path());
    return out;
  }
  fs::path crashes() const { return resolve_data_root() / "local" / "crashes"; }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(crashes(), ec))
      out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The reader's verdict on a dump; its last line is "ok" when every check held.
std::string check_dump(const fs::path &dump, std::uint32_t code, const std::string &module,
                       const fs::path &log) {
  auto run = support::ChildProcess::spawn(
      {"python3", std::string(SELVOR_SOURCE_DIR) + "/tests/support/minidump_check.py",
       dump.string(), std::to_string(code), module},
      log);
  run.wait();
  return support::read_text_file(log);
}

constexpr std::string_view masked_self_test_sentence =
    "crash self-test: request to <url> failed: Authorization: Bearer <redacted> and "
    "password=<redacted> for <email>";

// The secrets of the self-test's request that a text shows in the clear.
std::string secrets_in(const std::string &text) {
  std::string found;
  for (const char *secret :
       {"api.example.com", "abc123", "test_key_FAKE_0000000000000000", "hunter2", "someone@"})
    if (text.find(secret) != std::string::npos)
      found += std::string(secret) + " ";
  return found;
}

TEST(CrashCapture, SelfTestsLeaveAPairOrNothing) {
  struct Case {
    const char *test;
    bool pair;
    std::uint32_t code;
    std::optional<std::string> panic;
  } cases[] = {
      {"segfault", true, 11, std::nullopt},
      // The record waits on disk: what the message quoted of the request is masked there.
      {"panic", true, 0x0CCA11ED, std::string(masked_self_test_sentence)},
      {"abort", false, 0, std::nullopt},
  };
  for (const auto &c : cases) {
    CrashHome home(c.test);
    auto log = home.dir.path() / "selvor.log";
    auto app = support::ChildProcess::spawn({selvor}, log);
    EXPECT_EQ(app.wait(), -1) << c.test << " ends by its signal\n" << support::read_text_file(log);
    auto files = home.files();
    if (!c.pair) {
      EXPECT_TRUE(files.empty()) << c.test;
      continue;
    }
    ASSERT_EQ(files.size(), 2u) << c.test << "\n" << support::read_text_file(log);
    // The dump holds the process's memory: no one else may read the folder.
    EXPECT_EQ(fs::status(home.crashes()).permissions(), fs::perms::owner_all) << c.test;
    EXPECT_EQ(files[0].extension(), ".dmp");
    EXPECT_EQ(files[1], fs::path(files[0]).replace_extension(".json"));
    auto record = read_crash_record(support::read_text_file(files[1]));
    ASSERT_TRUE(record) << c.test;
    EXPECT_EQ(record->os, "linux");
    EXPECT_EQ(record->arch, "x86_64");
    EXPECT_FALSE(record->minidump_error) << *record->minidump_error;
    EXPECT_EQ(record->session.binary, "selvor");
    EXPECT_EQ(files[0].stem(), record->session.session_id);
    EXPECT_EQ(record->panic.has_value(), c.panic.has_value()) << c.test;
    if (record->panic && c.panic) {
      EXPECT_EQ(record->panic->message, *c.panic);
      EXPECT_EQ(secrets_in(support::read_text_file(files[1])), "");
      EXPECT_TRUE(record->panic->location.starts_with("src/crash_capture/crash_capture.cpp:"))
          << record->panic->location;
    }
    auto verdict = check_dump(files[0], c.code, selvor, home.dir.path() / "check.log");
    EXPECT_TRUE(verdict.ends_with("ok\n")) << c.test << "\n" << verdict;
  }
}

TEST(CrashCapture, ASelfTestLineThatCannotBeWrittenPanics) {
  CrashHome home("Panic");
  auto log = home.dir.path() / "selvor.log";
  // Standard error on a full device; no display, so that nothing after the line can wait.
  auto app = support::ChildProcess::spawn(
      {"sh", "-c", "exec env -u DISPLAY -u WAYLAND_DISPLAY \"$0\" 2>/dev/full", selvor}, log);
  EXPECT_EQ(app.wait(), -1) << support::read_text_file(log);
  auto files = home.files();
  ASSERT_EQ(files.size(), 2u) << support::read_text_file(log);
  auto record = read_crash_record(support::read_text_file(files[1]));
  ASSERT_TRUE(record && record->panic) << support::read_text_file(files[1]);
  EXPECT_EQ(record->panic->message,
            "crash reports: the self-test could not write to standard error");
  EXPECT_TRUE(record->panic->location.starts_with("src/crash_capture/crash_capture.cpp:"));
}

TEST(CrashCapture, BackgroundThreadAndTwoAtOnce) {
  for (const char *kind : {"thread", "two"}) {
    CrashHome home(nullptr);
    auto log = home.dir.path() / "probe.log";
    auto app = support::ChildProcess::spawn({probe, "crash", "provoke", kind, selvor}, log);
    const int pid = app.pid();
    EXPECT_EQ(app.wait(), -1) << kind << "\n" << support::read_text_file(log);
    auto files = home.files();
    ASSERT_EQ(files.size(), 2u) << kind << "\n" << support::read_text_file(log);
    auto verdict = check_dump(files[0], 11, probe, home.dir.path() / "check.log");
    EXPECT_TRUE(verdict.ends_with("ok\n")) << kind << "\n" << verdict;
    // The crashing thread is not the main one, whose id is the process's.
    EXPECT_EQ(verdict.find("crashing thread " + std::to_string(pid) + " "), std::string::npos)
        << verdict;
  }
}

// A server that takes the dump request and never answers holds neither crashing thread for
// ever: the exchange gives up and the process ends by its signal.
TEST(CrashCapture, TwoCrashesEndWhenTheServerNeverAnswers) {
  CrashHome home(nullptr);
  const fs::path silent = home.dir.path() / "silent-server";
  {
    std::ofstream script(silent);
    script << "#!/bin/sh\n"
              "exec python3 -c 'import socket,sys\n"
              "s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(1)\n"
              "c,_=s.accept()\n"
              "while c.recv(4096): pass' \"$2\"\n";
  }
  fs::permissions(silent, fs::perms::owner_all);
  auto log = home.dir.path() / "probe.log";
  auto app = support::ChildProcess::spawn({probe, "crash", "provoke", "two", silent.string()}, log);
  // Before the exchange was bounded both threads waited as long as the server held on.
  auto ended = std::async(std::launch::async, [&] { return app.wait(); });
  ASSERT_EQ(ended.wait_for(std::chrono::minutes(2)), std::future_status::ready)
      << "still waiting on the server\n"
      << support::read_text_file(log);
  EXPECT_EQ(ended.get(), -1) << support::read_text_file(log);
  EXPECT_NE(support::read_text_file(log).find("armed"), std::string::npos);
  EXPECT_TRUE(home.files().empty());
}

// Capture that cannot be set up still runs the self-test, which then says it never armed.
// A crash of the window with secrets in the request in hand, then a start: the report is said,
// with where it waits, and nothing of it is removed while it is not sent.
TEST(CrashCapture, TheNextStartSaysAReportWaits) {
  register_selvor_actions();
  CrashHome home("panic");
  auto log = home.dir.path() / "selvor.log";
  auto crashed = support::ChildProcess::spawn({selvor}, log);
  ASSERT_EQ(crashed.wait(), -1) << support::read_text_file(log);
  ASSERT_EQ(home.files().size(), 2u) << support::read_text_file(log);
  home.set("SELVOR_CRASH_TEST", nullptr);
  struct Case {
    bool reports_on;
    std::string said;
  } cases[] = {
      {false, "Selvor closed unexpectedly before: 1 crash report (secrets masked) waits in " +
                  home.crashes().string() + "; crash reports are off, so nothing is sent"},
      {true, "Selvor closed unexpectedly before: 1 crash report (secrets masked) waits in " +
                 home.crashes().string() + "; this build sends no crash reports"},
  };
  ASSERT_TRUE(crash_upload_endpoint().empty()) << "this test expects a build without an endpoint";
  for (const auto &c : cases) {
    auto settings = persistence::settings_document_path(resolve_data_root());
    fs::create_directories(settings.parent_path());
    std::ofstream(settings)
        << R"({"kind":"selvor-settings","schema_version":1,"telemetry_diagnostics":)"
        << (c.reports_on ? "true" : "false") << "}";
    gui::TestApp test;
    std::optional<gui::Entity<SelvorApp>> entity;
    gui::WindowId window = 0;
    selvor::testing::start_program(test, resolve_data_root(), window, entity);
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->read().status_message, c.said);
    gui::TestWindow(test, window).platform_window().close();
    test.run_until_parked();
    EXPECT_EQ(home.files().size(), 2u) << c.reports_on;
  }
}

TEST(CrashCapture, ASelfTestWithoutCaptureSaysItNeverArmed) {
  CrashHome home("abort");
  fs::remove(home.dir.path() / "run");
  std::ofstream(home.dir.path() / "run") << "a file where the socket folder would go";
  auto log = home.dir.path() / "probe.log";
  auto app = support::ChildProcess::spawn({probe, "crash", "provoke", "thread", selvor}, log);
  EXPECT_EQ(app.wait(), 1) << support::read_text_file(log);
  const std::string said = support::read_text_file(log);
  EXPECT_NE(said.find("crash reports: could not make the crash socket folder"), std::string::npos)
      << said;
  EXPECT_NE(said.find("crash reports: capture never armed; not crashing"), std::string::npos)
      << said;
}

TEST(CrashCapture, ServersEndWithoutFiles) {
  {
    CrashHome home(nullptr);
    // Started by hand, nobody connects: it gives up on its own.
    auto log = home.dir.path() / "server.log";
    auto server = support::ChildProcess::spawn(
        {selvor, "--crash-handler", (home.dir.path() / "run" / "lone.sock").string()}, log);
    EXPECT_EQ(server.wait(), 0);
    EXPECT_TRUE(home.files().empty());
    // Nothing follows the option: the process just ends.
    auto bare = support::ChildProcess::spawn({selvor, "x", "--crash-handler"}, log);
    EXPECT_EQ(bare.wait(), 0);
  }
  {
    CrashHome home(nullptr);
    auto log = home.dir.path() / "probe.log";
    auto app = support::ChildProcess::spawn({probe, "crash", "provoke", "wait", selvor}, log);
    while (support::read_text_file(log).find("armed") == std::string::npos && app.running())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(app.running()) << support::read_text_file(log);
    const std::vector<fs::path> sockets = home.socket_folders();
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(fs::status(sockets[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    // The program alone, not its process group: the server must notice by itself.
    ::kill(app.pid(), SIGKILL);
    app.wait();
    // The server drops a client silent for 60 seconds and removes its folder.
    for (int i = 0; i < 1500 && fs::exists(sockets[0]); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(sockets[0]));
    EXPECT_TRUE(home.files().empty());
  }
  {
    CrashHome home(nullptr);
    auto log = home.dir.path() / "probe.log";
    auto app = support::ChildProcess::spawn({probe, "crash", "provoke", "twice", selvor}, log);
    while (support::read_text_file(log).find("attached already") == std::string::npos &&
           app.running())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(app.running()) << support::read_text_file(log);
    // The monitor that gave up closed its link: its server goes now, not 60 seconds later.
    for (int i = 0; i < 100 && home.socket_folders().size() > 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(home.socket_folders().size(), 1u) << support::read_text_file(log);
    ::kill(app.pid(), SIGKILL);
    app.wait();
    EXPECT_TRUE(home.files().empty());
  }
}

// A window killed together with its crash helper removes nothing; the next one to arm sweeps
// the dead run's socket folder and keeps its own.
TEST(CrashCapture, TheFolderOfAWindowKilledWithItsHelperGoesAtTheNextStart) {
  CrashHome home(nullptr);
  auto log = home.dir.path() / "probe.log";
  auto armed = [&](support::ChildProcess &app) {
    while (support::read_text_file(log).find("armed") == std::string::npos && app.running())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return app.running();
  };
  auto killed = support::ChildProcess::spawn({probe, "crash", "provoke", "wait", selvor}, log);
  ASSERT_TRUE(armed(killed)) << support::read_text_file(log);
  const std::vector<fs::path> left = home.socket_folders();
  ASSERT_EQ(left.size(), 1u);
  // The probe and the helper it started share the process group.
  ::kill(-killed.pid(), SIGKILL);
  killed.wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_EQ(home.socket_folders(), left) << "nothing of the killed run removed it";
  auto next = support::ChildProcess::spawn({probe, "crash", "provoke", "wait", selvor}, log);
  ASSERT_TRUE(armed(next)) << support::read_text_file(log);
  const std::vector<fs::path> now = home.socket_folders();
  EXPECT_EQ(now.size(), 1u);
  EXPECT_FALSE(fs::exists(left[0]));
  ::kill(-next.pid(), SIGKILL);
  next.wait();
}

TEST(CrashCapture, SwitchesAndMessages) {
  struct Case {
    const char *value;
    std::string_view endpoint;
    bool on;
  } cases[] = {{"1", "", true},
               {"true", "", true},
               {"0", "", false},
               {"false", "", false},
               {"yes", "", false},
               {"True", "", false},
               {nullptr, "", false},
               {nullptr, " \t ", false},
               {nullptr, "https://crash.example/upload", true},
               {"0", "https://crash.example/upload", true},
               {"false", "https://crash.example/upload", true},
               {"", " https://crash.example/upload ", true}};
  for (const auto &c : cases)
    EXPECT_EQ(capture_wanted(c.value, c.endpoint), c.on)
        << (c.value ? c.value : "(unset)") << " / " << c.endpoint;
  for (const char *v : {"1", "0", "false"}) {
    setenv("SELVOR_GENERATE_MINIDUMPS", v, 1);
    EXPECT_EQ(should_capture_crashes(), capture_wanted(v, crash_upload_endpoint())) << v;
  }
  unsetenv("SELVOR_GENERATE_MINIDUMPS");
  // A self-test value that is not UTF-8 asks for none: the program says nothing of it.
  EXPECT_TRUE(self_test_asked("segfault"));
  EXPECT_TRUE(self_test_asked("Panic"));
  EXPECT_FALSE(self_test_asked("\xff"));
  EXPECT_FALSE(self_test_asked(nullptr));
  EXPECT_EQ(sanitize_panic_message("byte index 5 is out of bounds of `secret text`"),
            "byte index 5 is out of bounds of `<redacted>`");
  EXPECT_EQ(sanitize_panic_message("begin <= end (4 <= 2) when slicing `abc`"),
            "begin <= end (4 <= 2) when slicing `abc`");
  EXPECT_EQ(sanitize_panic_message("index 3 of `x`"), "index 3 of `x`");
  auto s = new_session_info();
  EXPECT_EQ(s.session_id.size(), 36u);
  EXPECT_EQ(s.session_id[14], '4');
  EXPECT_NE(new_session_info().session_id, s.session_id);
}

} // namespace
} // namespace selvor::crash
