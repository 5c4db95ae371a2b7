/*
 * Starts a private D-Bus session bus and a keyring daemon on it, and prepares shell lines that
 * rerun a test. Startup goes in a fixed order: folders, bus, keyring, and last this process's own
 * bus address, with each daemon checked before the next step. One static object owns the folder
 * and both daemons until the process exits.
 */
#include "support/session_keyring.h"

#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace support {
namespace {

namespace fs = std::filesystem;

// Inside single quotes the shell expands nothing, but a quote itself must close, escape and reopen
// them: it's becomes 'it'\''s'.
std::string shell_word(const std::string &text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Members are destroyed in reverse order: the keyring ends before its bus, and both before their
// folder is removed.
struct SessionKeyring {
  TempDir home;
  std::string address;
  ChildProcess bus;
  ChildProcess keyring;
};

bool wait_until(const std::function<bool()> &ready) {
  // 200 tries 50 ms apart give about ten seconds, plus the time the checks take.
  for (int i = 0; i < 200; ++i) {
    if (ready())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

[[noreturn]] void fail(const std::string &what, const fs::path &log) {
  // The log is read before the throw, because unwinding start() removes the folder it lies in.
  // ADD_FAILURE marks the test failed even if the exception is caught.
  const std::string text = what + ": " + read_text_file(log);
  ADD_FAILURE() << text;
  throw std::runtime_error(text);
}

std::unique_ptr<SessionKeyring> start() {
  auto k = std::make_unique<SessionKeyring>();
  const fs::path root = k->home.path();
  for (const char *dir : {"run", "data", "config", "cache"})
    fs::create_directories(root / dir);
  fs::permissions(root / "run", fs::perms::owner_all);
  const fs::path socket = root / "run" / "bus";
  k->address = "unix:path=" + socket.string();
  const std::string env = "HOME=" + shell_word(root.string()) +
                          " XDG_RUNTIME_DIR=" + shell_word((root / "run").string()) +
                          " XDG_DATA_HOME=" + shell_word((root / "data").string()) +
                          " XDG_CONFIG_HOME=" + shell_word((root / "config").string()) +
                          " XDG_CACHE_HOME=" + shell_word((root / "cache").string()) +
                          " DBUS_SESSION_BUS_ADDRESS=" + shell_word(k->address);
  // `exec` and --nofork keep the daemon in the spawned process, so the pid held is the bus's own.
  k->bus = ChildProcess::spawn(
      {"sh", "-c",
       "exec env " + env + " dbus-daemon --session --nofork --address=" + shell_word(k->address)},
      root / "bus.log");
  if (!wait_until([&] { return fs::exists(socket); }))
    fail("dbus-daemon did not start", root / "bus.log");
  // The password on standard input creates the login keyring unlocked, so nothing prompts.
  k->keyring =
      ChildProcess::spawn({"sh", "-c",
                           "printf %s test-keyring-password | env " + env +
                               " gnome-keyring-daemon --foreground --unlock --components=secrets"},
                          root / "keyring.log");
  // A running daemon may not have claimed its name yet, so the bus itself is asked whether
  // org.freedesktop.secrets has an owner.
  const std::string has_owner =
      "env " + env +
      " dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
      "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>&1";
  if (!wait_until(
          [&] { return run_command(has_owner).out.find("boolean true") != std::string::npos; }))
    fail("gnome-keyring-daemon did not come up on the session bus", root / "keyring.log");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", k->address.c_str(), 1);
  return k;
}

} // namespace

const std::string &start_session_keyring() {
  // Initialised once, even with several threads calling; if start() throws, the next call tries
  // again.
  static std::unique_ptr<SessionKeyring> keyring = start();
  return keyring->address;
}

std::string rerun_this_test_command(const std::string &environment) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // Must be called from within a running test; outside one there is no current test to name.
  const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  return "env " + environment + " " + shell_word(self.string()) +
         " --gtest_filter=" + shell_word(filter) + " 2>&1";
}

} // namespace support
