/*
 * Gives the discovery tests a home folder of their own and ways to see what an operation changed
 * or left behind. DiscoverHome saves and clears the environment before a test and restores it
 * afterwards. A test that compares folder_state before and after a call proves that the call
 * changed nothing there.
 */
#pragma once

#include "domain/onboarding/discover.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace discover_test {

namespace fs = std::filesystem;

// Names, sizes and modification times of everything below a folder.
using FolderState = std::map<std::string, std::tuple<bool, std::uintmax_t, fs::file_time_type>>;

// Keys are paths relative to the root. A folder's size is recorded as 0, because file_size is not
// meant for folders, but its modification time still shows an entry added or removed directly in
// it.
inline FolderState folder_state(const fs::path &root) {
  FolderState out;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    const bool folder = entry.is_directory();
    out[fs::relative(entry.path(), root).string()] = {folder, folder ? 0 : entry.file_size(),
                                                      fs::last_write_time(entry.path())};
  }
  return out;
}

// Folders our operations left in the process's scratch folder.
inline std::vector<fs::path> scratch_leftovers() {
  std::vector<fs::path> out;
  const auto root = selvor::onboarding::ScratchFolder::process_root();
  if (!root)
    return out;
  // The lock file belongs to the scratch root itself, so it does not count as a leftover.
  for (const auto &entry : fs::directory_iterator(*root))
    if (entry.path().filename() != "owner.lock")
      out.push_back(entry.path());
  return out;
}

// A test home: HOME and the XDG homes point into a fresh folder; every variable the readers
// consult is unset, and all are restored afterwards.
class DiscoverHome : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : {"HOME", "USERPROFILE", "APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME",
                             "XDG_DATA_HOME", "INSOMNIA_DATA_PATH", "PATH", "NPM_CONFIG_PREFIX"}) {
      const char *old = std::getenv(name);
      // The old value is copied into a string before unsetenv, since the pointer from getenv need
      // not stay valid after that. An unset variable is kept as nullopt, apart from one set to
      // empty text.
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(name);
    }
    // Must follow the loop, which clears HOME too.
    setenv("HOME", home().c_str(), 1);
  }
  void TearDown() override {
    // A variable that was unset before is removed again, not set to an empty text, which programs
    // may treat differently.
    for (auto &[name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    EXPECT_TRUE(scratch_leftovers().empty()) << "a private copy was left behind";
  }
  const fs::path &home() const { return dir_.path(); }
  fs::path make_folder(const fs::path &relative) const {
    fs::create_directories(home() / relative);
    return home() / relative;
  }
  // Creates the parent folders first. The path has to be relative, because joining an absolute one
  // to home() would drop home() and write outside it.
  void write(const fs::path &relative, const std::string &text) const {
    fs::create_directories((home() / relative).parent_path());
    support::write_text_file(home() / relative, text);
  }

private:
  support::TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace discover_test
