// An OAuth 2 request sent (the send fetches a token and the tab is saved with it), then a
// restart that reads the collection and the session from disk again: the tab reads as saved,
// with no unsaved mark, and nothing is written into the collection's files.
#include "tests/features/request/send/oauth_peer.h"
#include "tests/shell/field_targets_window.h"

#include "domain/records/request_json.h"
#include "shell/save_to_collection.h"
#include "shell/tabs.h"
#include "support/peers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace selvor::field_targets {
namespace {

struct TokenCase {
  const char *name;
  // The request's auth in its file, and what the collection's file adds.
  const char *request_auth;
  const char *collection_auth;
  // The secret is typed into the request's Auth tab.
  bool typed;
};

const TokenCase token_cases[] = {
    {"own", R"(  auth:
    type: oauth2
    flow: client_credentials
    accessTokenUrl: {token_url}
    credentials:
      clientId: selvor
      placement: body
)",
     "", true},
    {"inherited", "  auth: inherit\n", R"(
request:
  auth:
    type: oauth2
    flow: client_credentials
    accessTokenUrl: {token_url}
    credentials:
      clientId: selvor
      clientSecret: s3cret
      placement: body
)",
     false},
};

void PrintTo(const TokenCase &c, std::ostream *os) { *os << c.name; }

class OAuth2SavedRestart : public FieldTargetsWindow,
                           public ::testing::WithParamInterface<TokenCase> {};

TEST_P(OAuth2SavedRestart, ATabSavedWithItsTokenReadsSavedAfterARestart) {
  static testing::OAuthServerPeer server;
  const TokenCase &c = GetParam();
  support::TempDir dir;
  copy_ = dir.path() / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", copy_, fs::copy_options::recursive);
  const std::string url = server.url("/token");
  const auto token_url = fmt::arg("token_url", url);
  std::ofstream(copy_ / "token.yml")
      << "info:\n  name: token\n  type: http\n  seq: 3\n\nhttp:\n  method: GET\n  url: "
      << support::HttpbinPeer::shared().url("/bearer") << "\n"
      << fmt::format(fmt::runtime(c.request_auth), token_url);
  std::ofstream(copy_ / "opencollection.yml", std::ios::app)
      << fmt::format(fmt::runtime(c.collection_auth), token_url);
  git(copy_, "init -q");
  git(copy_, "add -A");
  git(copy_, "commit -qm f");
  w_.open(copy_);
  const std::string tab = open_item("token.yml");
  if (c.typed) {
    w_.click("request-tab-auth");
    press(element(field(FieldKind::AuthOAuthClientSecret)));
    ASSERT_EQ(app().shell.focus.focused_field.kind, FieldKind::AuthOAuthClientSecret);
    type("s3cret");
  }
  ASSERT_TRUE(w_.window().keystrokes("ctrl-enter"));
  const auto answered = [&] {
    const auto &t = shell::active_request_tab(app().shell);
    return t.last_response && t.last_response->version != 0 && app().sends.sending.empty() &&
           !app().sends.oauth_run;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!answered() && std::chrono::steady_clock::now() < until) {
    w_.settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(answered()) << app().status_message;
  const auto &sent = shell::active_request_tab(app().shell);
  EXPECT_EQ(sent.last_response->status, 200) << app().status_message;
  ASSERT_FALSE(sent.request.auth.oauth2.token.access_token.empty());
  ASSERT_FALSE(sent.request.auth.oauth2.token.token_type.empty());
  ASSERT_TRUE(w_.window().keystrokes("ctrl-s"));
  idle();
  EXPECT_EQ(modified_tabs(), std::set<std::string>{}) << "before the restart";
  // Only the typed secret, kept aside, reaches no file; the token reaches none either.
  EXPECT_EQ(git(copy_, "status --porcelain"), "");

  w_.stop();
  w_.start();
  // As the window opens, before any autosave could make the tab agree with its file.
  bool found = false;
  for (const auto &t : app().shell.tabs.request_tabs)
    if (t.id == tab) {
      found = true;
      const RequestItem *saved = shell::saved_request_for_tab(app().collections(), t);
      ASSERT_NE(saved, nullptr);
      EXPECT_FALSE(shell::tab_has_unsaved_edits(app(), t))
          << "the tab:\n"
          << request_fingerprint_text(t.request) << "\nthe file:\n"
          << request_fingerprint_text(saved->request);
    }
  EXPECT_TRUE(found) << "the tab is gone at the restart: " << app().status_message;
  idle();
  EXPECT_EQ(modified_tabs(), std::set<std::string>{});
  EXPECT_EQ(git(copy_, "status --porcelain"), "") << git(copy_, "diff");
}

INSTANTIATE_TEST_SUITE_P(Auths, OAuth2SavedRestart, ::testing::ValuesIn(token_cases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace selvor::field_targets
