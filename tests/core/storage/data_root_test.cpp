/*
 * Checks how the data folder is derived from four environment variables, tried in the order of
 * Environment::names. Each test case sets or unsets all four, so nothing from the machine running
 * it leaks in. When none gives a folder, find_data_root carries an error message and
 * resolve_data_root returns an empty path.
 */
#include "core/storage/data_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets the four variables for one case and puts the old values back afterwards.
class Environment {
public:
  Environment() {
    for (size_t i = 0; i < 4; ++i)
      if (const char *v = std::getenv(names[i]))
        saved_[i] = v;
  }
  // Runs even when an ASSERT leaves the test early. A variable that was unset before is unset
  // again, not left as an empty string.
  ~Environment() {
    for (size_t i = 0; i < 4; ++i)
      set(names[i], saved_[i]);
  }
  static void set(const char *name, const std::optional<std::string> &value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  static constexpr const char *names[4] = {"XDG_DATA_HOME", "HOME", "LOCALAPPDATA", "USERPROFILE"};

private:
  std::optional<std::string> saved_[4];
};

TEST(DataRoot, FirstVariableThatIsSetAndNotEmptyWins) {
  Environment env;
  using V = std::optional<std::string>;
  struct Case {
    V xdg, home, local, profile;
    const char *expected;
  };
  // In the second row XDG_DATA_HOME is set but empty, so HOME gives /h/.local/share/selvor-qarn.
  const Case cases[] = {
      {"/x", "/h", "/l", "/p", "/x/selvor-qarn"},
      {"", "/h", "/l", "/p", "/h/.local/share/selvor-qarn"},
      {std::nullopt, std::nullopt, "/l", "/p", "/l/selvor-qarn"},
      {std::nullopt, "", std::nullopt, "/p", "/p/AppData/Local/selvor-qarn"},
  };
  for (const Case &c : cases) {
    // The order must match Environment::names, since both are read with the same index.
    const V values[4] = {c.xdg, c.home, c.local, c.profile};
    for (size_t i = 0; i < 4; ++i)
      Environment::set(Environment::names[i], values[i]);
    EXPECT_EQ(selvor::resolve_data_root(), std::filesystem::path(c.expected));
  }
  // A relative XDG_DATA_HOME is passed over.
  Environment::set("XDG_DATA_HOME", "relative/data");
  Environment::set("HOME", "/h");
  EXPECT_EQ(selvor::resolve_data_root(), std::filesystem::path("/h/.local/share/selvor-qarn"));
  // With nothing set there is no data folder, never one in the shared temporary folder.
  for (const char *name : Environment::names)
    ::unsetenv(name);
  auto none = selvor::find_data_root();
  ASSERT_FALSE(none);
  EXPECT_NE(none.error().message.find("Set HOME"), std::string::npos);
  EXPECT_TRUE(selvor::resolve_data_root().empty());
}

} // namespace
