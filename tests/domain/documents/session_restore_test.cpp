#include "domain/documents/session_restore.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor {
namespace {

RequestState request_with_secrets() {
  RequestState r;
  r.auth.kind = AuthKind::bearer;
  r.auth.token = "tok";
  r.auth.oauth1_token = "o1";
  r.auth.edgegrid_client_token = "eg";
  r.auth.oauth2.token.access_token = "at";
  r.headers = {{"Accept", "json", "", true}, {"authorization", "Basic x", "", true}};
  r.vars.pre_request = {{"id", "1", true, false, false, std::nullopt},
                        {"pw", "s3cret", true, true, false, std::nullopt}};
  r.settings.proxy_url = "http://user:pw@proxy:3128";
  r.binary_file = "/home/u/body.bin";
  return r;
}

TEST(RequestSecrets, SplitTakesEverySecretOutAndApplyPutsItBack) {
  const RequestState original = request_with_secrets();
  const SplitRequest split = split_request_secrets(original);
  const FieldTextMap expected_secrets = {
      {"auth.edgegrid_client_token", "eg"},     {"auth.oauth1_token", "o1"},
      {"auth.oauth2.token.access_token", "at"}, {"auth.token", "tok"},
      {"headers[1].value", "Basic x"},          {"settings.proxy_url", "http://user:pw@proxy:3128"},
      {"vars.pre_request[1].value", "s3cret"}};
  EXPECT_EQ(split.secrets, expected_secrets);
  EXPECT_EQ(split.paths, (FieldTextMap{{"binary_file", "/home/u/body.bin"}}));
  EXPECT_EQ(split.request.headers[0].value, "json");
  EXPECT_EQ(split.request.headers[1].value, "");
  EXPECT_EQ(split.request.vars.pre_request[0].value, "1");
  EXPECT_EQ(split.request.auth.token, "");

  auto back = apply_request_secrets(split.request, split.secrets, split.paths);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, original);

  EXPECT_TRUE(split_request_secrets(RequestState{}).secrets.empty());
}

TEST(RequestSecrets, EntriesForFieldsTheRequestLacksAreRefused) {
  const RequestState request = request_with_secrets();
  for (const char *path : {"auth.username", "auth.nope", "headers[-1].value", "headers[].value",
                           "headers[1 ].value", "headers[+-1].value", "headers[1].key", "url", "",
                           "binary_file", "multipart_params[0].value"}) {
    auto applied = apply_request_secrets(request, {{path, "x"}}, {});
    ASSERT_FALSE(applied) << path;
    EXPECT_EQ(applied.error().text(), std::string("unknown or invalid overlay field: ") + path);
  }
}

// Rows reordered or removed on disk: an entry never lands in another row, where the next save
// would write it in clear; it is dropped and the rest of the request keeps its values.
TEST(RequestSecrets, EntriesWhoseRowMovedOrWentAreDropped) {
  RequestState request = request_with_secrets();
  std::swap(request.headers[0], request.headers[1]);
  request.headers[1].value = "json";
  request.headers[0].value.clear();
  for (const char *path : {"headers[1].value", "headers[2].value", "vars.pre_request[0].value",
                           "vars.pre_request[9].value"}) {
    auto applied = apply_request_secrets(request, {{path, "TOKEN"}, {"auth.token", "t"}}, {});
    ASSERT_TRUE(applied) << path;
    EXPECT_EQ(*applied, [&] {
      RequestState expected = request;
      expected.auth.token = "t";
      return expected;
    }()) << path;
  }
  auto fits = apply_request_secrets(request, {{"headers[0].value", "Basic x"}}, {});
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->headers[0].value, "Basic x");
}

// Each map puts back only what the split files in it: a device path map naming a secret
// field (or anything else) changes nothing and refuses nothing.
TEST(RequestSecrets, EachMapSetsOnlyItsOwnFields) {
  RequestState request = request_with_secrets();
  request.auth.token.clear();
  request.binary_file.clear();
  request.multipart_params = {{"f", "", MultipartKind::file, "", "", true},
                              {"t", "text", MultipartKind::text, "", "", true}};
  struct Case {
    const char *name;
    FieldTextMap secrets, paths;
    std::function<void(RequestState &)> expect;
  };
  const Case cases[] = {
      {"an index with a plus",
       {{"headers[+1].value", "Basic y"}},
       {},
       [](RequestState &r) { r.headers[1].value = "Basic y"; }},
      {"an index with a leading zero",
       {{"headers[01].value", "Basic z"}},
       {},
       [](RequestState &r) { r.headers[1].value = "Basic z"; }},
      {"a secret field in the paths map", {}, {{"auth.token", "leaked"}}, [](RequestState &) {}},
      {"an unknown entry of the paths map",
       {},
       {{"nope", "x"}, {"multipart_params[9].value", "/x"}},
       [](RequestState &) {}},
      {"the paths map's own fields",
       {},
       {{"binary_file", "/home/u/b.bin"}, {"multipart_params[+0].value", "/home/u/f.txt"}},
       [](RequestState &r) {
         r.binary_file = "/home/u/b.bin";
         r.multipart_params[0].value = "/home/u/f.txt";
       }},
  };
  for (const Case &c : cases) {
    auto applied = apply_request_secrets(request, c.secrets, c.paths);
    if (!applied) {
      ADD_FAILURE() << c.name << ": " << applied.error().text();
      continue;
    }
    RequestState expected = request;
    c.expect(expected);
    EXPECT_EQ(*applied, expected) << c.name;
  }
}

TEST(SessionRestore, TabsGetTheirSecretsBackAndABadTabIsDropped) {
  SessionDocument session;
  SessionTab good;
  good.id = "request-tab-1";
  good.response_id = "resp";
  good.project_request_id = "older";
  SessionTab bad;
  bad.id = "request-tab-10";
  session.tabs = {good, bad};
  SessionRunnerTab runner;
  runner.id = "runner-tab-1";
  session.runner_tabs = {runner};
  session.active_runner_id = "runner-tab-2";

  const FieldTextMap secrets = {{"session/w/tab/request-tab-1.auth.password", "pw"},
                                {"session/w/tab/request-tab-10.auth.nope", "x"},
                                {"session/other/tab/request-tab-1.auth.token", "t"}};
  const FieldTextMap paths = {{"session/w/tab/request-tab-1.binary_file", "/f"}};
  const RestoredSession restored = restore_session(session, "w", &secrets, &paths);
  ASSERT_EQ(restored.session.tabs.size(), 1u);
  const SessionTab &tab = restored.session.tabs[0];
  EXPECT_EQ(tab.request.auth.password, "pw");
  EXPECT_EQ(tab.request.auth.token, "");
  EXPECT_EQ(tab.request.binary_file, "/f");
  EXPECT_EQ(tab.saved_request_id, "older");
  EXPECT_EQ(tab.response_id, "resp");
  EXPECT_FALSE(restored.session.active_runner_id);
  EXPECT_EQ(
      restored.problems,
      std::vector<std::string>{"tab request-tab-10: unknown or invalid overlay field: auth.nope"});

  const RestoredSession without_overlays = restore_session(session, "w", nullptr, nullptr);
  EXPECT_EQ(without_overlays.session.tabs.size(), 2u);
}

TEST(SessionRestore, SavingATabSplitsItsSecretsUnderItsOwner) {
  SessionTab tab;
  tab.id = "request-tab-3";
  tab.request = request_with_secrets();
  tab.response_id = "r";
  const SavedSessionTab saved = session_tab_for_save(tab, "w");
  EXPECT_EQ(saved.tab.request.auth.token, "");
  EXPECT_EQ(saved.tab.response_id, "r");
  EXPECT_EQ(saved.secrets.at("session/w/tab/request-tab-3.auth.token"), "tok");
  EXPECT_EQ(saved.paths.at("session/w/tab/request-tab-3.binary_file"), "/home/u/body.bin");

  SessionDocument session;
  session.tabs = {saved.tab};
  const RestoredSession restored = restore_session(session, "w", &saved.secrets, &saved.paths);
  ASSERT_EQ(restored.session.tabs.size(), 1u);
  EXPECT_EQ(restored.session.tabs[0].request, tab.request);
}

} // namespace
} // namespace selvor
