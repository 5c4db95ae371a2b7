#pragma once

#include "support/process.h"
#include "support/run_command.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace selvor::testing {

struct ScenarioRun {
  int status = -1;
  std::string out;
};

// `window run` of a scenario on an X server of its own, its data and screenshots under `dir`.
// Leak checks are off for the child: the X and D-Bus client libraries keep allocations to the
// end of the process.
inline ScenarioRun run_scenario(const std::filesystem::path &scenario,
                                const std::filesystem::path &dir, const std::string &vars) {
  auto out = dir / "out.txt";
  // The probe's own status is kept in a file: xvfb-run can end with another one when it fails
  // to clean up its temporary folder on a loaded machine.
  auto status = dir / "status.txt";
  std::filesystem::remove(status);
  // The display number starts at a random place: servers that several tests start at once
  // could otherwise take the same number, and one of them would find no display.
  std::string cmd = "env -u QT_QPA_PLATFORM HOME=" + dir.string() +
                    " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s "
                    "'-screen 0 1920x1080x24' sh -c '" +
                    std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " + scenario.string() +
                    " --data " + (dir / "data").string() + " --shots " + (dir / "shots").string() +
                    vars + "; echo $? > " + status.string() + "' > " + out.string() + " 2>&1";
  ScenarioRun r;
  // On a loaded machine the X server xvfb-run started can refuse the probe before it does
  // anything; the probe then never ran, so another server is tried (at most twice more).
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(status);
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (std::filesystem::exists(status))
      r.status = std::stoi(support::read_text_file(status));
    r.out = support::read_text_file(out);
    if (r.status == 0 || r.out.find("could not connect to display") == std::string::npos)
      break;
  }
  return r;
}

// A scenario on a fresh data folder with a copy of the small collection of the window checks
// (tests/fixtures/window_checks) as ${COLLECTION}; `size` as --size takes it, or empty.
inline ScenarioRun run_window_check(const std::string &scenario, const std::string &size = {}) {
  support::TempDir dir;
  auto collection = dir.path() / "collection";
  std::filesystem::copy(std::filesystem::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
                        std::filesystem::copy_options::recursive);
  std::string vars = " --var COLLECTION=" + collection.string();
  if (!size.empty())
    vars += " --size " + size;
  return run_scenario(std::filesystem::path(SELVOR_FIXTURES_DIR) / "scenarios" / scenario,
                      dir.path(), vars);
}

// A copy of ../shared/fixtures/opencollection/NAME at `to`, committed in a git repository of its
// own, so that `git status` shows what the window wrote; empty when git failed.
inline std::filesystem::path committed_fixture_copy(const std::string &name,
                                                    const std::filesystem::path &to) {
  std::filesystem::copy(std::filesystem::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection" / name,
                        to, std::filesystem::copy_options::recursive);
  const auto git = support::run_command("cd '" + to.string() +
                                        "' && git init -q -b main && git add -A && git -c "
                                        "user.name=Ada -c user.email=ada@example.com commit -q "
                                        "-m base 2>&1");
  return git.status == 0 ? to : std::filesystem::path();
}

// A copy of the small collection of the window checks at `to`, with `files` (path, text) added
// or replaced, committed in a git repository of its own; empty when git failed.
inline std::filesystem::path
committed_window_checks(const std::filesystem::path &to,
                        const std::vector<std::pair<std::string, std::string>> &files = {}) {
  std::filesystem::copy(std::filesystem::path(SELVOR_FIXTURES_DIR) / "window_checks", to,
                        std::filesystem::copy_options::recursive);
  for (const auto &[path, text] : files)
    std::ofstream(to / path, std::ios::binary | std::ios::trunc) << text;
  const auto git = support::run_command("cd '" + to.string() +
                                        "' && git init -q -b main && git add -A && git -c "
                                        "user.name=Ada -c user.email=ada@example.com commit -q "
                                        "-m base 2>&1");
  return git.status == 0 ? to : std::filesystem::path();
}

// A run's screenshots (`dir`/shots) kept under $SELVOR_KEEP_SHOTS/`what`, when it is set. A run
// that ended before its first screenshot has none, and its own failure is the one to read.
inline void keep_shots(const std::filesystem::path &dir, const std::string &what) {
  const char *keep = std::getenv("SELVOR_KEEP_SHOTS");
  if (!keep || !std::filesystem::is_directory(dir / "shots"))
    return;
  std::filesystem::create_directories(std::filesystem::path(keep) / what);
  std::filesystem::copy(dir / "shots", std::filesystem::path(keep) / what,
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

} // namespace selvor::testing
