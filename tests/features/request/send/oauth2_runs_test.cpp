/*
 * Drives OAuth token runs through a windowed app against a local OAuth server and an httpbin peer,
 * from plain fetches to sign-ins that return through a loopback callback. Tests start an action
 * with act(), pump the window with run_until() until the run or send is over, then read the status
 * line, the tab's token and its last response. The browser tests add a client that fetches the
 * opened address and replays the redirect to the app's listener. Work finishes while the window is
 * pumped, so results are checked only after such a wait, while refusals made at the start can be
 * read at once.
 */
#include "tests/features/request/send/oauth_peer.h"
#include "tests/features/request/send/send_fixture.h"

#include "core/transport/http_client.h"
#include "features/request/send/oauth2_browser_flow.h"
#include "features/request/send/oauth2_runs.h"
#include "features/request/send/send_road.h"
#include "support/peers.h"

#include <gtest/gtest.h>

#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace selvor::testing {
namespace {

using namespace std::chrono_literals;

// Built on first use and then shared by the tests of this process, so its address stays the same
// from one test to the next.
OAuthServerPeer &server() {
  static OAuthServerPeer peer;
  return peer;
}

// Gives each test a fresh window with one tab, ready for a client credentials grant that the
// server accepts. Tests change single fields from there, for example the secret to make the token
// step fail.
class OAuth2Runs : public ::testing::Test {
protected:
  // The id is kept rather than the tab itself, since tests add and clear tabs later.
  OAuth2Runs() {
    auto &tab = f.add_tab(support::HttpbinPeer::shared().url("/bearer"));
    tab_id = tab.id;
    auto &a = tab.request.auth;
    a.kind = AuthKind::oauth2;
    a.oauth2.grant_type = OAuth2GrantType::client_credentials;
    a.oauth2.access_token_url = server().url("/token");
    a.oauth2.authorize_url = server().url("/authorize");
    a.oauth2.client_id = "selvor";
    a.oauth2.client_secret = "s3cret";
    a.oauth2.client_auth = OAuth2ClientAuth::body;
  }
  OAuth2State &oauth() { return tab().request.auth.oauth2; }
  // Looks the tab up by id at each call, so it still finds the first tab after another one has
  // been added. It throws once the tab is gone, so a test that closes the tab can't use oauth() or
  // answered() afterwards.
  shell::RequestTab &tab() {
    for (auto &t : f.app().shell.tabs.request_tabs)
      if (t.id == tab_id)
        return t;
    throw std::runtime_error("no tab");
  }
  // Also true before any run has started, so wait on it only after an action that starts one.
  bool run_ended() { return !f.app().sends.oauth_run; }
  // The response is in and the send is over (a streamed one shows its response earlier).
  bool answered() { return tab().last_response && f.app().sends.sending.empty(); }
  // Runs fn inside a window update, the way the app's own actions get their state. It returns
  // without waiting for the network work that fn started.
  template <class F> void act(F fn) {
    f.update([&](SelvorApp &a, gui::App &) { fn(a); });
  }
  SendFixture f;
  std::string tab_id;
};

TEST_F(OAuth2Runs, FetchStoresTheTokenOnItsTabOnce) {
  f.app().shell.code_copied = true; // the code copied before carries no token
  act(send::fetch_oauth2_token);
  EXPECT_EQ(f.app().status_message, "Fetching an access token…");
  // The window isn't pumped between the two calls, so the first run is still held in oauth_run and
  // the second is turned away with a plain notice, not an error.
  act(send::fetch_oauth2_token);
  EXPECT_EQ(f.app().status_message, "An OAuth run is already in flight");
  EXPECT_FALSE(f.app().status_is_error);
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  EXPECT_EQ(f.app().status_message, "Got an OAuth access token, expires in 2h");
  EXPECT_FALSE(oauth().token.access_token.empty());
  // One save for the one token: the refused second fetch adds none.
  EXPECT_EQ(f.storage->saves, 1);
  EXPECT_FALSE(f.app().shell.code_copied);

  act(send::clear_oauth2_token);
  EXPECT_EQ(oauth().token, OAuth2Token{});
  EXPECT_EQ(f.app().status_message, "Cleared the OAuth token");
}

TEST_F(OAuth2Runs, CancelDropsTheLateAnswerAndAFailureIsShown) {
  // A header sent with the token request only, asking the server to delay its answer so that the
  // cancel comes first.
  oauth().params.push_back({OAuth2ParamStage::token, "X-Delay", "1", ParamPlacement::header, true});
  act(send::fetch_oauth2_token);
  act(send::cancel_oauth2_run);
  EXPECT_EQ(f.app().status_message, "Cancelled the OAuth run");
  // The predicate never holds, so this pumps the window for the full 1.5 seconds. A late answer
  // that was still accepted would replace the status or fill in the token.
  f.run_until([] { return false; }, 1500ms);
  EXPECT_EQ(f.app().status_message, "Cancelled the OAuth run");
  EXPECT_TRUE(oauth().token.access_token.empty());

  oauth().params.clear();
  oauth().client_secret = "wrong";
  act(send::fetch_oauth2_token);
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  EXPECT_TRUE(f.app().status_message.starts_with("OAuth: ")) << f.app().status_message;
  EXPECT_TRUE(f.app().status_is_error);
}

// The run outlives its tab, and its result must be reported without a place to store it. Only the
// status is read here, because tab() would throw.
TEST_F(OAuth2Runs, AFetchWhoseTabClosedStoresNothing) {
  act(send::fetch_oauth2_token);
  f.app().shell.tabs.request_tabs.clear();
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  EXPECT_EQ(f.app().status_message, "Fetched an OAuth token, but its request was closed");
  EXPECT_TRUE(f.app().status_is_error);
}

TEST_F(OAuth2Runs, SendFetchesTheTokenFirstAndSendsWithIt) {
  // httpbin's /bearer strips leading "B", "e", "a", "r" from the token it echoes: read the
  // header itself.
  tab().request.url = support::HttpbinPeer::shared().url("/headers");
  act([](SelvorApp &a) { send::send_request(a); });
  EXPECT_EQ(f.app().status_message, "Fetching an access token before sending…");
  EXPECT_TRUE(f.app().sends.sending.empty()) << "not sending during the token step";
  ASSERT_TRUE(f.run_until([&] { return answered(); }));
  EXPECT_EQ(tab().last_response->status, 200) << tab().last_response->body.view();
  // The search includes both JSON quotes, so the header must hold the whole token and nothing
  // more; a shortened or extended value would not match.
  EXPECT_NE(tab().last_response->body.view().find("\"Bearer " + oauth().token.access_token + "\""),
            std::string::npos)
      << tab().last_response->body.view();
  EXPECT_FALSE(oauth().token.access_token.empty());
}

// The token failure doesn't stop the request: it goes out bare, gets httpbin's 401, and the
// failure is kept on the response as well as in the status line.
TEST_F(OAuth2Runs, AFailedTokenStepStillSendsAndStaysVisible) {
  oauth().client_secret = "wrong";
  act([](SelvorApp &a) { send::send_request(a); });
  ASSERT_TRUE(f.run_until([&] { return answered(); }));
  EXPECT_EQ(tab().last_response->status, 401) << "sent without a token";
  ASSERT_TRUE(tab().last_response->token_failure);
  EXPECT_NE(f.app().status_message.find("OAuth token: "), std::string::npos)
      << f.app().status_message;
  EXPECT_TRUE(f.app().status_is_error);
}

// Adding a tab moves the user away during the token step. The token is still stored on the first
// tab, but the request that waited for it is dropped.
TEST_F(OAuth2Runs, ATokenThatArrivesAfterItsTabWasLeftIsNotSent) {
  act([](SelvorApp &a) { send::send_request(a); });
  f.add_tab("http://127.0.0.1:1/other");
  f.run_until([&] { return !oauth().token.access_token.empty(); });
  // Leaves time for a wrongly started send to show its response on the first tab.
  f.run_until([] { return false; }, 200ms);
  EXPECT_FALSE(tab().last_response);
  EXPECT_NE(f.app().status_message.find("not sent"), std::string::npos) << f.app().status_message;
}

// Calls the token step directly, without a window. The flag asks for a renewal: it uses the
// refresh token if that works, else a grant that needs no user can fetch again.
TEST(OAuth2TokenForSend, ARefreshKeepsTheOldRefreshTokenOrFallsBackToAFetch) {
  AuthState auth;
  auth.kind = AuthKind::oauth2;
  auth.oauth2.grant_type = OAuth2GrantType::password;
  auth.username = "ada";
  auth.password = "lovelace";
  auth.oauth2.access_token_url = server().url("/token");
  auth.oauth2.client_id = "selvor";
  auth.oauth2.client_secret = "s3cret";
  auto first = send::oauth2_token_for_send(auth, false);
  ASSERT_TRUE(first) << first.error();
  ASSERT_FALSE(first->refresh_token.empty());
  // The caller has to put the token back into the auth; the next call finds its refresh token
  // there.
  auth.oauth2.token = *first;
  auto refreshed = send::oauth2_token_for_send(auth, true);
  ASSERT_TRUE(refreshed) << refreshed.error();
  EXPECT_NE(refreshed->access_token, first->access_token);
  EXPECT_FALSE(refreshed->refresh_token.empty());

  auth.oauth2.token.refresh_token = "unknown";
  auto fetched = send::oauth2_token_for_send(auth, true);
  ASSERT_TRUE(fetched) << "a failed refresh of a password grant fetches anew";
  // An authorization code grant can't fall back in the same way, as a new token needs the user in
  // a browser. The same bad refresh token therefore ends in an error.
  auth.oauth2.grant_type = OAuth2GrantType::authorization_code;
  EXPECT_FALSE(send::oauth2_token_for_send(auth, true));
}

// Plays the browser: one request at a time, on its own thread while the window runs.
struct Browser {
  SendFixture &f;
  // The request blocks on another thread while this one pumps the window, so the app can go on
  // handling the callback. Redirects stay off so that tests can read the Location header and
  // decide themselves what to send to the listener.
  std::expected<transport::HttpResponse, Error> get(const std::string &url) {
    auto answer = std::async(std::launch::async, [url] {
      RequestSettings settings;
      settings.follow_redirects = false;
      auto client = transport::HttpClient::build(settings);
      return client->send({"GET", url, {}, std::nullopt, 5});
    });
    f.run_until([&] { return answer.wait_for(0s) == std::future_status::ready; });
    return answer.get();
  }
  // Compares the name in lower case only and gives an empty string when no such header came.
  std::string location(const transport::HttpResponse &r) {
    for (const auto &[k, v] : r.headers)
      if (k == "location")
        return v;
    return "";
  }
};

// Changes the tab to an authorization code grant with PKCE, whose callback listens on a port
// picked for the test.
class OAuth2Browser : public OAuth2Runs {
protected:
  // Set before SetUp runs, which builds the redirect address from it. A test that picks a new port
  // must also set redirect_uri again.
  int callback_port = support::free_port();
  std::string callback() { return fmt::format("http://127.0.0.1:{}/cb", callback_port); }
  void SetUp() override {
    oauth().grant_type = OAuth2GrantType::authorization_code;
    oauth().redirect_uri = callback();
    oauth().pkce = true;
  }
  // The address last handed to the platform, which records it instead of launching a real browser.
  std::string opened() {
    auto &urls = f.test().platform().opened_urls;
    return urls.empty() ? "" : urls.back();
  }
  // Returns void because the ASSERT macros need that. It leaves the run waiting for its callback.
  void start() {
    act(send::start_oauth2_browser_flow);
    ASSERT_EQ(f.app().status_message, "Waiting for the browser to come back…");
    ASSERT_TRUE(f.run_until([&] { return !opened().empty(); }));
  }
  Browser browser{f};
};

TEST_F(OAuth2Browser, TheCodeGrantWithPkceEndsWithAToken) {
  start();
  EXPECT_NE(opened().find("code_challenge_method=S256"), std::string::npos) << opened();
  auto authorized = browser.get(opened());
  ASSERT_TRUE(authorized) << authorized.error();
  std::string back = browser.location(*authorized);
  ASSERT_TRUE(back.starts_with(callback())) << back;
  // A request browsers make on their own. Its path isn't the callback's, so it gets a 404 and the
  // run stays open.
  auto icon = browser.get(fmt::format("http://127.0.0.1:{}/favicon.ico", callback_port));
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_EQ(icon->status, 404);
  EXPECT_EQ(icon->body, send::not_found_page());
  EXPECT_TRUE(f.app().sends.oauth_run) << "the run goes on waiting";
  auto signed_in = browser.get(back);
  ASSERT_TRUE(signed_in) << signed_in.error();
  EXPECT_NE(signed_in->body.find("Signed in"), std::string::npos);
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  EXPECT_EQ(f.app().status_message, "Got an OAuth access token, expires in 2h");
  EXPECT_FALSE(oauth().token.access_token.empty());
  // The connection must fail now: the listener is gone once the run has ended.
  EXPECT_FALSE(browser.get(callback())) << "the port is free again";
}

TEST_F(OAuth2Browser, TheImplicitGrantGoesThroughTheFragmentBridge) {
  oauth().grant_type = OAuth2GrantType::implicit;
  oauth().client_id = "browser";
  start();
  auto authorized = browser.get(opened());
  ASSERT_TRUE(authorized) << authorized.error();
  std::string back = browser.location(*authorized);
  auto hash = back.find('#');
  ASSERT_NE(hash, std::string::npos) << back;
  // A browser keeps the fragment to itself, so the listener first sees the bare callback path and
  // answers with a script page.
  auto bridge = browser.get(back.substr(0, hash));
  ASSERT_TRUE(bridge);
  EXPECT_NE(bridge->body.find("location.pathname"), std::string::npos);
  EXPECT_EQ(bridge->body.find("/cb"), std::string::npos) << "no callback text in the script";
  // Does by hand what the bridge page does in a browser: /cb#access_token=t&state=s is asked for
  // again as /cb?access_token=t&state=s, which the listener can read.
  auto done = browser.get(back.substr(0, hash) + "?" + back.substr(hash + 1));
  ASSERT_TRUE(done);
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  EXPECT_EQ(f.app().status_message, "Got an OAuth access token, expires in 2h");
}

// Another local process that guesses the port cannot end the sign-in: each callback that is
// not this run's is answered and ignored, and the real browser still finds the listener.
TEST_F(OAuth2Browser, StrangersCallbacksAreAnsweredAndIgnored) {
  for (bool implicit : {false, true}) {
    SCOPED_TRACE(implicit ? "implicit" : "code");
    if (implicit) {
      oauth().grant_type = OAuth2GrantType::implicit;
      oauth().client_id = "browser";
      // The closed callbacks keep the first port in TIME_WAIT for a while.
      callback_port = support::free_port();
      oauth().redirect_uri = callback();
    }
    start();
    auto authorized = browser.get(opened());
    ASSERT_TRUE(authorized) << authorized.error();
    std::string back = browser.location(*authorized);
    // Puts the implicit answer into the form the bridge would send, so both grants can finish with
    // one plain request.
    if (implicit)
      back.replace(back.find('#'), 1, "?");
    // Skips the 6 characters of "state=" and takes the 43 that follow. The cut depends on that
    // length, and the last case needs the exact value.
    const std::string state = back.substr(back.find("state=") + 6, 43);
    const std::string mismatch = "OAuth: the callback's state didn't match this run — ignoring it";
    struct Case {
      std::string target;
      int status;
      std::string message; // the status line afterwards; empty: unchanged
    } cases[] = {
        {"/cb?code=x&state=guess", 400, mismatch},
        {"/cb?code=x", 400, mismatch},
        {"/cb?error=access_denied&state=guess", 400, mismatch},
        {"/cb?access_token=t&token_type=bearer&state=guess", 400, mismatch},
        {"/other?code=x&state=" + state, 404, ""},
    };
    // With the right state but no code the callback is still only answered, not taken as the end
    // of the run. The implicit round keeps the wrong path instead.
    if (!implicit)
      cases[4] = {"/cb?state=" + state, 400, "OAuth: the callback carried no authorization code"};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.target);
      // Several cases expect the same message, so without clearing it the wait below would be met
      // by the text of the case before.
      f.app().status_message.clear();
      auto got = browser.get(fmt::format("http://127.0.0.1:{}{}", callback_port, c.target));
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(got->status, c.status);
      if (c.status == 400) {
        EXPECT_NE(got->body.find("still waiting"), std::string::npos) << got->body;
      }
      if (!c.message.empty()) {
        // The HTTP answer can arrive before the window shows the message, hence a wait rather than
        // a direct comparison.
        EXPECT_TRUE(f.run_until([&] { return f.app().status_message == c.message; }))
            << f.app().status_message;
      } else {
        EXPECT_EQ(f.app().status_message, "");
      }
      EXPECT_TRUE(f.app().sends.oauth_run) << "the run goes on waiting";
    }
    auto signed_in = browser.get(back);
    ASSERT_TRUE(signed_in) << signed_in.error();
    EXPECT_NE(signed_in->body.find("Signed in"), std::string::npos);
    ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
    EXPECT_EQ(f.app().status_message, "Got an OAuth access token, expires in 2h");
    oauth().token = {};
  }
}

// Connections that send nothing, more than are read at once, hold only themselves: the
// browser's callback still ends the sign-in. A second sign-in right after the first listens on
// the same port, whose closed callbacks wait in TIME_WAIT.
TEST_F(OAuth2Browser, SilentConnectionsHoldOnlyThemselvesAndTheNextSignInGetsThePort) {
  for (int round : {1, 2}) {
    SCOPED_TRACE(round);
    start();
    auto authorized = browser.get(opened());
    ASSERT_TRUE(authorized) << authorized.error();
    const std::string back = browser.location(*authorized);
    std::vector<int> silent;
    for (int k = 0; k < 24; ++k) {
      int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<std::uint16_t>(callback_port));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
      silent.push_back(fd);
      // Pumps the window after each connection so the listener can take them up one by one.
      f.run_until([] { return false; }, std::chrono::milliseconds(20));
    }
    auto signed_in = browser.get(back);
    ASSERT_TRUE(signed_in) << signed_in.error();
    EXPECT_NE(signed_in->body.find("Signed in"), std::string::npos);
    ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
    EXPECT_EQ(f.app().status_message, "Got an OAuth access token, expires in 2h");
    // Closed only after the run has ended, so all 24 were still open when the browser's callback
    // was answered.
    for (int fd : silent)
      ::close(fd);
    oauth().token = {};
  }
}

// A provider's refusal with this run's state still ends the run with its reason.
TEST_F(OAuth2Browser, ARefusalWithThisRunsStateEndsTheRun) {
  start();
  const std::string url = opened();
  // Read from the authorization address itself, since this test never visits the server and has no
  // redirect to take it from.
  const std::string state = url.substr(url.find("state=") + 6, 43);
  auto got = browser.get(
      fmt::format("http://127.0.0.1:{}/cb?error=access_denied&error_description=no+thanks&state={}",
                  callback_port, state));
  ASSERT_TRUE(got) << got.error();
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  // The plus sign in the description is decoded to a space.
  EXPECT_EQ(f.app().status_message, "OAuth: access_denied — no thanks");
  EXPECT_TRUE(oauth().token.access_token.empty());
}

TEST_F(OAuth2Browser, APortInUseAndATimeOutEndTheRun) {
  // Occupies the callback port first, so the run fails at its start and the status can be read
  // without a wait.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(callback_port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  act(send::start_oauth2_browser_flow);
  EXPECT_EQ(f.app().status_message,
            fmt::format("OAuth: Can't listen on 127.0.0.1:{} for the callback: Address already "
                        "in use",
                        callback_port));
  ::close(fd);

  start();
  // Moves the test clock past the callback's time limit instead of waiting three minutes.
  f.test().advance_clock(181s);
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  EXPECT_EQ(f.app().status_message, "OAuth: the browser never came back — the callback timed out");
}

// With no program to take the address the run ends at once instead of waiting for a browser
// that never opened; the port is free again for the next run.
TEST_F(OAuth2Browser, NoBrowserToOpenEndsTheRun) {
  f.test().platform().opens_urls = false;
  act(send::start_oauth2_browser_flow);
  ASSERT_TRUE(f.run_until([&] { return run_ended(); }));
  EXPECT_EQ(f.app().status_message, "OAuth: Couldn't open a browser: no program took the address");
  // The platform records the address even when it reports that nothing opened it.
  EXPECT_EQ(f.test().platform().opened_urls.size(), 1u);
  f.test().platform().opens_urls = true;
  start();
}

TEST_F(OAuth2Browser, BadCallbackUrlsAndUnsafeAuthorizationUrlsAreRefused) {
  struct Case {
    std::string authorize, callback, status;
  } cases[] = {
      {server().url("/authorize"), "https://127.0.0.1:8788/cb",
       "OAuth: Callback URL must be http on a loopback address, not https"},
      {server().url("/authorize"), "http://127.0.0.1/cb",
       "OAuth: Give the callback URL a port, e.g. http://127.0.0.1:8788/callback"},
      {"file:///etc/passwd", callback(),
       "OAuth: Authorization URL: only http and https addresses open in the browser"},
  };
  // Each refusal comes before any run is left waiting: the status is there right after the action,
  // and no address has reached the platform.
  for (const auto &c : cases) {
    oauth().authorize_url = c.authorize;
    oauth().redirect_uri = c.callback;
    act(send::start_oauth2_browser_flow);
    EXPECT_EQ(f.app().status_message, c.status);
    EXPECT_TRUE(f.test().platform().opened_urls.empty());
  }
}

// The target is read from the first line alone. Repeated spaces are skipped and a missing line end
// is accepted, so "GET  /a  HTTP/1.1" gives /a, while another method or a line without a target
// gives nothing.
TEST(OAuth2Callback, OnlyAGetLineGivesATarget) {
  struct Case {
    std::string bytes;
    std::optional<std::string> target;
  } cases[] = {
      {"GET /cb?code=1 HTTP/1.1\r\nHost: x\r\n\r\n", "/cb?code=1"},
      {"POST /cb HTTP/1.1\r\n", std::nullopt},
      {"GET\r\n", std::nullopt},
      {"", std::nullopt},
      {"GET  /a  HTTP/1.1", "/a"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(send::request_target_of(c.bytes), c.target) << c.bytes;
  // Pins the byte length of both pages, so an edit to their text that changes the length must
  // change these numbers too.
  EXPECT_EQ(send::not_found_page().size(), 72u);
  EXPECT_EQ(send::signed_in_page().size(), 184u);
}

} // namespace
} // namespace selvor::testing
