// A linked folder's environments: the ids they are known by, and what the reader reads.
#include "domain/opencollection/environments.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace selvor::opencollection {
namespace {

std::vector<CollectionEnvironment> named(const std::vector<std::string> &names) {
  std::vector<CollectionEnvironment> envs;
  for (const auto &name : names)
    envs.push_back({"", name, {}, 0});
  return envs;
}

// Each name its own id, whatever order the names come in: the reader lists them by file, the
// writer as they are in memory, and both must key one secret and one choice alike.
TEST(EnvironmentIdsForFiles, EachNameGetsItsOwnIdInAnyOrder) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> ids;
  } cases[] = {
      {{"Dev", "Prod"}, {"c/oc-env-dev", "c/oc-env-prod"}},
      {{"Dev 1", "Dev-1"}, {"c/oc-env-dev-1", "c/oc-env-dev-1-2"}},
      {{"Тест", "Прод"}, {"c/oc-env------2", "c/oc-env-----"}},
      // A numbered id never takes the plain id of another name.
      {{"Dev 1", "Dev-1", "Dev 1 2"}, {"c/oc-env-dev-1", "c/oc-env-dev-1-3", "c/oc-env-dev-1-2"}},
      // One name twice: by list order.
      {{"Dev", "Dev"}, {"c/oc-env-dev", "c/oc-env-dev-2"}},
  };
  for (const auto &k : cases) {
    EXPECT_EQ(environment_ids_for_files("c", named(k.names)), k.ids) << k.names[0];
    auto names = k.names;
    auto ids = k.ids;
    std::reverse(names.begin(), names.end());
    std::reverse(ids.begin(), ids.end());
    if (names.front() != names.back())
      EXPECT_EQ(environment_ids_for_files("c", named(names)), ids) << k.names[0];
  }
  EXPECT_EQ(environment_ids_for_files("", named({"Dev"})), std::vector<std::string>{"oc-env-dev"});
}

} // namespace
} // namespace selvor::opencollection
