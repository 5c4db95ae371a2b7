/*
 * Checks how the home folder and single variables are read, by changing the real environment of
 * the test process. Each row runs inside a ScopedEnvironment, so it sees its own values and none
 * from the machine or the row before. The environment is shared by the whole process, so no other
 * thread may use it meanwhile.
 */
#include "platform/data_folders.h"
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// Sets the four variables for one case and puts back what was there.
class ScopedEnvironment {
public:
  explicit ScopedEnvironment(const std::map<std::string, std::string> &values) {
    for (const char *name : {"XDG_DATA_HOME", "HOME", "LOCALAPPDATA", "USERPROFILE"}) {
      // Copied into a string before the unset, after which the pointer may no longer be valid.
      if (const char *old = std::getenv(name))
        saved_[name] = old;
      ::unsetenv(name);
    }
    for (const auto &[name, value] : values)
      ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    // Clears all four first, so a variable that only the case had set does not remain.
    for (const char *name : {"XDG_DATA_HOME", "HOME", "LOCALAPPDATA", "USERPROFILE"})
      ::unsetenv(name);
    for (const auto &[name, value] : saved_)
      ::setenv(name.c_str(), value.c_str(), 1);
  }

private:
  // Holds just the variables that existed, including empty ones; a missing name means it stays
  // unset.
  std::map<std::string, std::string> saved_;
};

TEST(DataFolders, FirstVariableThatIsSetAndNotEmptyWins) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> home;
  };
  // XDG_DATA_HOME and LOCALAPPDATA have no influence on the home folder, and an empty HOME counts
  // as missing.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/h"},
      {{{"LOCALAPPDATA", "C:/L"}, {"USERPROFILE", "C:/U"}}, "C:/U"},
      {{{"HOME", ""}, {"USERPROFILE", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto &c : cases) {
    ScopedEnvironment env(c.env);
    auto home = selvor::platform::home_folder();
    EXPECT_EQ(home ? std::optional(home->generic_string()) : std::nullopt, c.home);
  }
}

TEST(Environment, EmptyCountsAsUnset) {
  ::setenv("SELVOR_PLATFORM_TEST", "", 1);
  EXPECT_EQ(selvor::platform::environment_value("SELVOR_PLATFORM_TEST"), std::nullopt);
  ::setenv("SELVOR_PLATFORM_TEST", "v", 1);
  EXPECT_EQ(selvor::platform::environment_value("SELVOR_PLATFORM_TEST"), "v");
  ::unsetenv("SELVOR_PLATFORM_TEST");
}

} // namespace
