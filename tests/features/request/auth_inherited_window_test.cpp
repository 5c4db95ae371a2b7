// An inherited auth in the real window (`window run` under Xvfb), on a git copy of a linked
// collection: the Auth tab says where the auth comes from, a save of another edit keeps the
// file's `auth: inherit`, and only a scheme chosen makes the auth the request's own.
#include "support/run_command.h"
#include "tests/app/window_scenario.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(AuthInheritedWindow, TheAuthTabSaysWhereAnInheritedAuthComesFrom) {
  support::TempDir dir;
  const fs::path collection = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  fs::create_directories(collection / "admin");
  std::ofstream(collection / "admin/folder.yml")
      << "info:\n  name: Admins\nrequest:\n  auth:\n    type: bearer\n    token: adm-token\n";
  std::ofstream(collection / "admin/list.yml")
      << "info:\n  name: list\nhttp:\n  method: GET\n  url: http://127.0.0.1:9/list\n"
         "  auth: inherit\n";
  std::ofstream(collection / "top.yml")
      << "info:\n  name: top\nhttp:\n  method: GET\n  url: http://127.0.0.1:9/top\n"
         "  auth: inherit\n";
  const auto git =
      support::run_command("cd '" + collection.string() +
                           "' && git init -q -b main && git add -A && git -c user.name=Ada -c "
                           "user.email=ada@example.com commit -q -m base 2>&1");
  ASSERT_EQ(git.status, 0) << git.out;
  auto r = selvor::testing::run_scenario(fs::path(SELVOR_FIXTURES_DIR) / "scenarios" /
                                             "auth_inherited_mark.json",
                                         dir.path(), " --var COLLECTION=" + collection.string());
  selvor::testing::keep_shots(dir.path(), "auth_inherited");
  EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace
