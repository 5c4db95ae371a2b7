// Request targets named by scripts, and the inherited scripts a request opts out of.
#include "script/run/script_chain.h"
#include "script/run/targets.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::script;

TEST(ScriptTargets, TextsResolveToRequestsOfTheCollection) {
  std::vector<RequestCandidate> c = {
      {"id-1", "Login", {}},              // 0
      {"login", "other", {}},             // 1: its id is another request's name
      {"id-3", "login", {"auth"}},        // 2
      {"id-4", "token", {"a", "shared"}}, // 3
      {"id-5", "x", {}},                  // 4
      {"id-6", "deep", {"a", "b"}},       // 5
      {"id-7", "Delete Item", {"t"}},     // 6
      {"id-8", "Delete item", {"c"}},     // 7
  };
  struct Case {
    std::vector<std::string> current;
    const char *target;
    std::optional<std::size_t> want;
  };
  const Case cases[] = {
      {{}, "login", 1}, // an id wins over names
      {{}, "  id-1 ", 0},
      {{"auth"}, "LOGIN", 2}, // the current folder first
      {{"x"}, "Login", 0},
      {{}, "auth\\login.bru", 2},
      {{}, "auth/login.BRU", 2},
      {{"auth"}, "login.yaml", 2},
      {{}, ".bru", std::nullopt},
      {{"a", "b"}, "../shared/token", 3},
      {{"a"}, "../../../x", std::nullopt},
      {{"a", "b"}, "/shared/token", std::nullopt},
      {{"a"}, "shared/token", 3}, // below the current folder after the top level
      {{}, "./x", 4},
      {{}, "", std::nullopt},
      {{"a", "b"}, "deep", 5},
      // Elsewhere, the name as written before one in another case, as newman finds it.
      {{"common"}, "Delete item", 7},
      {{"common"}, "DELETE ITEM", 6},
      {{"t"}, "Delete item", 6}, // the current folder first, in any case
  };
  for (const auto &k : cases)
    EXPECT_EQ(resolve_request_target(c, k.current, k.target), k.want) << k.target;
}

// As the Bruno runner joins a bru.runRequest path to the collection's root.
TEST(ScriptTargets, BrunoPathsNameRequestFilesFromTheRoot) {
  std::vector<RequestCandidate> c = {
      {"oc-a.yml", "A", {}, ""},                                               // 0: no file
      {"id-1", "Auth CSRF", {"Scripts"}, "scripts/CSRF/Auth_CreateTokenCSRF"}, // 1
      {"id-2", "Login", {"core"}, "core/Login"},                               // 2
      {"id-3", "x", {}, "x.yml"}, // 3: its stem ends in .yml
      {"id-4", "y", {}, "y"},     // 4
  };
  const std::pair<const char *, std::optional<std::size_t>> cases[] = {
      {"./scripts/CSRF/Auth_CreateTokenCSRF.bru", 1},
      {"scripts/CSRF/Auth_CreateTokenCSRF.bru", 1},
      {"./scripts/CSRF/Auth_CreateTokenCSRF", 1},
      {"/scripts/CSRF/Auth_CreateTokenCSRF.bru", 1},
      {"core/../scripts//CSRF/./Auth_CreateTokenCSRF.bru", 1},
      {"./core/Login", 2},
      {"x.yml", 3},
      {"y.yml", 4},
      // Letter case exact, the suffix only as written, nothing above the root.
      {"scripts/csrf/Auth_CreateTokenCSRF.bru", std::nullopt},
      {"scripts/CSRF/Auth_CreateTokenCSRF.BRU", std::nullopt},
      {"../scripts/CSRF/Auth_CreateTokenCSRF.bru", std::nullopt},
      {"scripts\\CSRF\\Auth_CreateTokenCSRF.bru", std::nullopt},
      {"x.bru", std::nullopt},
      // A file that is not there, a request's name, a folder.
      {"./scripts/CSRF/CreateBookingCSRF.bru", std::nullopt},
      {"Auth CSRF", std::nullopt},
      {"scripts/CSRF", std::nullopt},
      {"", std::nullopt},
      {".bru", std::nullopt},
      {"./", std::nullopt},
  };
  for (const auto &[target, want] : cases)
    EXPECT_EQ(match_request_file(c, target), want) << target;
}

TEST(ScriptTargets, InheritedScriptsAreSkippedByExactKeys) {
  selvor::RequestRuntime runtime;
  runtime.skip_inherited = {"collection|before-request", "Auth|tests"};
  EXPECT_TRUE(inherited_script_skipped(runtime, std::nullopt, selvor::ScriptKind::before_request));
  EXPECT_FALSE(inherited_script_skipped(runtime, std::nullopt, selvor::ScriptKind::after_response));
  EXPECT_TRUE(inherited_script_skipped(runtime, std::string("Auth"), selvor::ScriptKind::tests));
  EXPECT_FALSE(inherited_script_skipped(runtime, std::string("auth"), selvor::ScriptKind::tests));
}

} // namespace
