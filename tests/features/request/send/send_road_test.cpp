/*
 * Runs whole sends through the fixture against test servers and checks what they leave in the app:
 * the tab's response, the status line, cookies, project requests and variables. The SendRoad tests
 * run once with streaming off and once with it on, which holds both paths to the same results,
 * while the StreamedSend tests look at what a partly received body shows. A test starts a send
 * inside an update, where the status and the sending entry are set at once, and then pumps the app
 * until sends.sending is empty before it reads the response.
 */
#include "tests/features/request/send/send_fixture.h"

#include "app/storage/app_collection_storage.h"
#include "core/cookies/cookie_jar_store.h"
#include "core/storage/storage_writer.h"
#include "domain/url/percent_encoding.h"
#include "features/request/send/send_road.h"
#include "features/request/send/streamed_send.h"
#include "shell/tabs.h"
#include "support/peers.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace selvor::testing {
namespace {

using namespace std::chrono_literals;

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct Mode {
  const char *name;
  bool stream;
};
const Mode modes[] = {{"plain", false}, {"streamed", true}};

// The fixture is a member, so each test starts with a fresh app, and SetUp sets the streaming mode
// before the test can send.
class SendRoad : public ::testing::TestWithParam<Mode> {
protected:
  void SetUp() override { f.app().settings.stream_responses = GetParam().stream; }
  std::string url(const std::string &path) { return support::HttpbinPeer::shared().url(path); }
  // Searches the open tabs anew on each call, so a test need not hold a reference into the list
  // while tabs are added, closed or sent. Null when no open tab has the id.
  shell::RequestTab *tab(const std::string &id) {
    for (auto &t : f.app().shell.tabs.request_tabs)
      if (t.id == id)
        return &t;
    return nullptr;
  }
  void send() {
    f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
  }
  // True when no tab has a send under way. It says nothing about transfer threads: one may still
  // be running down after its send was cancelled.
  bool settled() { return f.app().sends.sending.empty(); }
  SendFixture f;
};

TEST_P(SendRoad, SendsTheActiveTabAndAppliesTheResponse) {
  auto id = f.add_tab(url("/get?q=1")).id;
  send();
  auto &a = f.app();
  EXPECT_EQ(a.status_message, "Sending request");
  EXPECT_FALSE(a.status_is_error);
  ASSERT_EQ(a.sends.sending.count(id), 1u);
  // The value numbers the send: 1 here, and 2 once a second send from the same tab supersedes the
  // first.
  EXPECT_EQ(a.sends.sending.at(id), 1u);
  ASSERT_TRUE(a.sends.cancel_handles.count(id));
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  const auto &r = *tab(id)->last_response;
  EXPECT_FALSE(r.error) << *r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.view().find("\"q\":\"1\""), std::string::npos) << r.body.view();
  // The duration differs from run to run, so the pattern leaves only the digits open. regex_match
  // needs the whole line to fit, so a notice added at the end would fail here.
  EXPECT_TRUE(std::regex_match(a.status_message, std::regex("Response received: 200 OK in \\d+ms")))
      << a.status_message;
  EXPECT_TRUE(a.sends.cancel_handles.empty());
  ASSERT_EQ(a.project_requests.size(), 1u);
  EXPECT_EQ(a.project_requests[0].name, "Sent");
  ASSERT_TRUE(a.sends.pulse);
  if (!GetParam().stream) {
    EXPECT_EQ(a.sends.pulse->kind, 0) << "a plain send never shows data early";
  }
}

TEST_P(SendRoad, CookiesOfTheAnswerReachTheJarAndItsFile) {
  // Declared first and therefore removed last, after the writer that writes into it is gone.
  support::TempDir dir;
  storage::StorageWriter writer;
  // The writer goes with this test: the fixture's storage comes back before it does.
  struct Restore {
    SendFixture &f;
    ~Restore() { f.app().services.storage = f.storage; }
  } restore{f};
  // The cookie check needs a file that is really written, so a storage working through the writer
  // takes the place of the counting one.
  f.app().services.storage = std::make_shared<storage::AppCollectionStorage>(&writer);
  f.app().sends.cookie_jar_file = cookies_json_path(dir.path());
  f.add_tab(url("/cookies/set?flavour=oat"));
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  const auto &jar = f.app().cookie_jar;
  ASSERT_EQ(jar.size(), 1u);
  EXPECT_EQ(jar[0].name, "flavour");
  EXPECT_EQ(jar[0].value, "oat");
  // The storage writer wrote the changed jar, in order with the other saves.
  writer.flush();
  EXPECT_EQ(load_cookie_jar_file(f.app().sends.cookie_jar_file, 0).cookies, jar);
  // The next send carries it.
  f.app().shell.tabs.request_tabs.back().request.url = url("/cookies");
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  EXPECT_NE(f.app().shell.tabs.request_tabs.back().last_response->body.view().find("oat"),
            std::string::npos);
}

TEST_P(SendRoad, ASecondSendSupersedesTheFirst) {
  auto id = f.add_tab(url("/delay/1")).id;
  send();
  // Taken before the second send, while the entry under this id is still the first send's.
  auto first = f.app().sends.cancel_handles.at(id);
  tab(id)->request.url = url("/get?second=1");
  send();
  EXPECT_TRUE(first->raised()) << "the first send is told to stop";
  EXPECT_EQ(f.app().sends.sending.at(id), 2u);
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  EXPECT_NE(tab(id)->last_response->body.view().find("second"), std::string::npos);
  // The first answer, arriving later, changes nothing.
  auto applied = tab(id)->last_response->version;
  // The predicate never holds, so this pumps for the full 1.5 s. That is longer than the one
  // second by which the first request is delayed, so its answer has had the chance to land. The
  // false result is expected and left unchecked.
  f.run_until([] { return false; }, 1500ms);
  EXPECT_EQ(tab(id)->last_response->version, applied);
  // One entry and not two: the superseded send leaves no record of its own.
  EXPECT_EQ(f.app().project_requests.size(), 1u);
}

TEST_P(SendRoad, ACancelledSendKeepsThePreviousResponseAndNoneOfItsCookies) {
  auto &t = f.add_tab(url("/get?previous=1"));
  auto id = t.id;
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  tab(id)->request.url = url("/delay/1");
  send();
  // Nothing is pumped between the send and this cancel, so no answer to the delayed request can
  // have been applied yet.
  f.update([](SelvorApp &a, gui::App &) { send::cancel_active_request(a); });
  EXPECT_EQ(f.app().status_message, "Cancelled request");
  EXPECT_FALSE(f.app().status_is_error);
  f.update([](SelvorApp &a, gui::App &) {
    // A marker text makes a second cancel visible: had it acted, the line would read "Cancelled
    // request" again.
    set_status(a, "unchanged");
    send::cancel_active_request(a); // nothing is sending any more
  });
  EXPECT_EQ(f.app().status_message, "unchanged");
  f.run_until([] { return false; }, 1500ms);
  EXPECT_NE(tab(id)->last_response->body.view().find("previous"), std::string::npos);
  EXPECT_TRUE(f.app().cookie_jar.empty());
}

// An earlier failure is not shown while the next send runs nor after it is cancelled: a
// cancelled slow request must not read as the old URL's connection error.
TEST_P(SendRoad, ANewSendLeavesTheEarlierFailureBehind) {
  // Nothing is expected to listen on a free port, so the connection fails and leaves an error in
  // the tab's response.
  auto id = f.add_tab("http://127.0.0.1:" + std::to_string(support::free_port()) + "/gone").id;
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  ASSERT_TRUE(tab(id)->last_response && tab(id)->last_response->error);
  tab(id)->request.url = url("/delay/1");
  send();
  // Checked before any pumping: the old error goes as the new send starts, not when its answer
  // comes. A good response is treated differently, as the cancel test above finds it in place
  // afterwards.
  EXPECT_FALSE(tab(id)->last_response) << "the failure of the earlier URL is gone";
  f.update([](SelvorApp &a, gui::App &) { send::cancel_active_request(a); });
  f.run_until([] { return false; }, 1500ms);
  EXPECT_FALSE(tab(id)->last_response);
  // A new response starts at its top, wherever the previous one was scrolled to.
  f.app().panels.response_rows_scroll.set_list_position({40, 0});
  tab(id)->request.url = url("/get?next=1");
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  ASSERT_TRUE(tab(id)->last_response);
  EXPECT_EQ(f.app().panels.response_rows_scroll.list_position().item, 0u);
}

TEST_P(SendRoad, ClosingASendingTabDropsItsAnswer) {
  f.add_tab(url("/get?kept=1"));
  auto id = f.add_tab(url("/delay/1")).id;
  send();
  // Closing the tab ends its sending entry at once, with no pumping needed.
  shell::close_tab(f.app().shell, id);
  EXPECT_TRUE(f.app().sends.sending.empty());
  // Reopening before the wait gives a late answer a tab to land in. The response that is still
  // missing after the wait shows that the answer was dropped, and did not merely lack a target.
  ASSERT_TRUE(shell::reopen_last_closed_tab(f.app().shell));
  f.run_until([] { return false; }, 1500ms);
  EXPECT_FALSE(f.app().shell.tabs.request_tabs.back().last_response);
  EXPECT_TRUE(f.app().project_requests.empty());
}

TEST_P(SendRoad, AFailedSendIsShownAndEndsTheSendingState) {
  auto id = f.add_tab("http://127.0.0.1:1/nothing").id;
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  ASSERT_TRUE(tab(id)->last_response->error);
  EXPECT_TRUE(f.app().status_is_error);
  // The response and the status line carry the same error text.
  EXPECT_EQ(f.app().status_message, *tab(id)->last_response->error);
  // at() throws on an empty list, so a missing record fails the test instead of reading past the
  // end.
  EXPECT_EQ(f.app().project_requests.at(0).name, "Failed");
}

// A skipped send sends nothing but keeps what its before-request script chose and wrote.
TEST_P(SendRoad, ASkippedSendKeepsItsScriptsWritesAndNextRequest) {
  auto &a = f.app();
  EnvVar kept;
  kept.key = "kept";
  kept.value = "1";
  // The script's env_set writes to the active environment, so one must exist and be selected
  // before the send.
  a.environments.push_back(Environment{"env-1", "Dev", {kept}, 0});
  a.active_environment_id = "env-1";
  auto &t = f.add_tab(url("/get"));
  auto id = t.id;
  t.request.runtime.scripts = {
      RuntimeScript{ScriptKind::before_request,
                    R"(env_set("seen", "yes"); test("ran", true); set_next_request("x"); )"
                    R"(skip_request();)",
                    ScriptSyntax::scrivel}};
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  const auto &r = *tab(id)->last_response;
  EXPECT_TRUE(r.skipped);
  EXPECT_FALSE(r.status);
  ASSERT_EQ(r.test_results.size(), 1u);
  EXPECT_EQ(r.test_results[0].name, "ran");
  // The nested optional can tell no choice at all from a choice that names no request. Here both
  // levels are filled, the inner one with "x".
  EXPECT_EQ(r.next_request, std::optional<std::optional<std::string>>(std::string("x")));
  std::vector<std::string> rows;
  for (const auto &v : a.environments[0].variables)
    rows.push_back(v.key + "=" + v.value);
  // The comparison covers the order too: the existing row keeps its place and the script's row
  // follows it.
  EXPECT_EQ(rows, (std::vector<std::string>{"kept=1", "seen=yes"}));
}

// A favorite synced from another machine holds its Authorization row with the value kept
// there: the row is not sent empty, and the status says so. A header typed with its value, and
// a secret header whose value comes from a variable, go out as they are.
TEST_P(SendRoad, ASecretHeaderWithNoValueOnThisMachineIsNotSentEmpty) {
  auto &t = f.add_tab(url("/anything/synced"));
  t.request.headers = {{"Authorization", "", "", true},
                       {"X-Trace", "7", "", true},
                       {"x-api-key", "{{missing}}", "", true}};
  const auto id = t.id;
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  const auto &r = *tab(id)->last_response;
  ASSERT_FALSE(r.error) << *r.error;
  // This endpoint echoes the request, headers included, as JSON, so the body tells what reached
  // the server.
  const std::string body(r.body.view());
  EXPECT_EQ(body.find("\"Authorization\""), std::string::npos) << body;
  EXPECT_NE(body.find("\"X-Trace\":\"7\""), std::string::npos) << body;
  // The echo changes the case of header names: x-api-key comes back as X-Api-Key.
  EXPECT_NE(body.find("\"X-Api-Key\""), std::string::npos) << body;
  // The notice is added to the usual status text, so the test searches for it instead of comparing
  // the whole line.
  EXPECT_NE(f.app().status_message.find(" · Not sent: Authorization has no value on this machine"),
            std::string::npos)
      << f.app().status_message;
  // The tab keeps its row: the value may come with the next sync.
  EXPECT_EQ(tab(id)->request.headers.size(), 3u);
}

// A dynamic variable is drawn once per send: the URL's query and its row hold the same
// placeholder, and the tests script reads the value the server received.
TEST_P(SendRoad, ADynamicVariableHasOneValuePerSend) {
  auto &t = f.add_tab(url("/get?n={{$randomInt}}"));
  auto id = t.id;
  // If the URL and the row were drawn separately, the server might receive n=412 while the script
  // reads 87, and the comparison would fail.
  t.request.params = {KeyValue{"n", "{{$randomInt}}", "", true}};
  t.request.runtime.scripts = {
      RuntimeScript{ScriptKind::tests,
                    R"(pm.test("one value", () => pm.expect(pm.request.url.query.get("n")))"
                    R"(.to.equal(pm.response.json().args.n));)",
                    ScriptSyntax::postman}};
  send();
  ASSERT_TRUE(f.run_until([&] { return settled(); }));
  const auto &r = *tab(id)->last_response;
  ASSERT_EQ(r.test_results.size(), 1u);
  EXPECT_TRUE(r.test_results[0].passed) << r.test_results[0].error.value_or("");
}

// Names each run after its mode, as in Modes/SendRoad.ASecondSendSupersedesTheFirst/streamed.
INSTANTIATE_TEST_SUITE_P(Modes, SendRoad, ::testing::ValuesIn(modes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SendAction, ChecksTheUrlAndNamesWhatItSends) {
  SendFixture f;
  // The status is the line expected right after the call, before any pumping. It names the URL in
  // the cases where a row holds a variable and stays general where none does. In the last case
  // :user becomes ann and {{id}} becomes 7, which gives /users/ann?page=7.
  struct Case {
    std::string url;
    std::vector<KeyValue> headers, params, path_params;
    std::string status;
    bool error;
  } cases[] = {
      {"   ", {}, {}, {}, "Enter a URL before sending", true},
      {"http://127.0.0.1:1/a", {}, {}, {}, "Sending request", false},
      {"http://127.0.0.1:1/a",
       {{"X-Id", "{{id}}", "", true}},
       {},
       {},
       "Sending http://127.0.0.1:1/a",
       false},
      {"http://127.0.0.1:1/users/:user",
       {},
       {{"page", "{{id}}", "", true}},
       {{"user", "ann", "", true}},
       "Sending http://127.0.0.1:1/users/ann?page=7",
       false},
  };
  EnvVar id_var;
  id_var.key = "id";
  id_var.value = "7";
  f.app().globals.push_back(id_var);
  for (const auto &c : cases) {
    auto &t = f.add_tab(c.url);
    t.request.headers = c.headers;
    t.request.params = c.params;
    t.request.path_params = c.path_params;
    auto id = t.id;
    // A selection in the shown response goes with a send; a refused send changes nothing.
    f.app().panels.response_selection = panels::ResponseSelection{0, 3, 1};
    f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
    EXPECT_EQ(f.app().status_message, c.status);
    EXPECT_EQ(f.app().status_is_error, c.error);
    // Sends of earlier cases may still be under way, as nothing is pumped between them, so the
    // check asks for this tab's id and not for an empty map.
    EXPECT_EQ(f.app().sends.sending.contains(id), !c.error) << c.url;
    EXPECT_EQ(f.app().panels.response_selection.has_value(), c.error) << c.url;
  }
  // No tab open: the blank request has no URL.
  while (!f.app().shell.tabs.request_tabs.empty())
    shell::close_tab(f.app().shell, f.app().shell.tabs.request_tabs.front().id);
  f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
  EXPECT_EQ(f.app().status_message, "Enter a URL before sending");
}

TEST(StreamedSend, ShowsTheHeadBeforeTheBodyEndsAndGrowsWholeCharacters) {
  auto &nginx = support::NginxPeer::shared();
  std::filesystem::create_directories(nginx.www() / "slow");
  // Each row takes 23 bytes: 2, 3 and 4 for the three characters and 14 for the rest. Pieces cut
  // at a power of two therefore end at shifting places in the row, often inside a character.
  std::string text;
  while (text.size() < 600 * 1024)
    text += "ä€😀 line of text\n";
  support::write_text_file(nginx.www() / "slow" / "text.txt", text);

  SendFixture f;
  f.app().settings.stream_responses = true;
  auto id = f.add_tab(nginx.http_url("/slow/text.txt")).id;
  f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
  auto &tabs = f.app().shell.tabs.request_tabs;
  std::vector<std::size_t> sizes;
  bool head_early = false;
  ASSERT_TRUE(f.run_until([&] {
    const auto &r = tabs.back().last_response;
    // Only looks taken while the send is still under way count, so a status of 200 here proves
    // that the head was shown before the end.
    if (r && r->status == 200 && f.app().sends.sending.contains(id)) {
      head_early = true;
      // A size is noted only when it differs from the last one, so the list counts steps of growth
      // and not polls.
      if (sizes.empty() || sizes.back() != r->body.size())
        sizes.push_back(r->body.size());
      // These bytes are U+FFFD, the replacement character, which would appear if a character cut
      // in two were decoded as it stood.
      EXPECT_EQ(r->body.view().find("\xEF\xBF\xBD"), std::string::npos) << "a split character";
    }
    return f.app().sends.sending.empty();
  }));
  EXPECT_TRUE(head_early);
  EXPECT_GT(sizes.size(), 2u) << "the body grows over several ticks";
  EXPECT_TRUE(f.app().sends.started_at.empty());
  const auto &r = *tabs.back().last_response;
  EXPECT_EQ(r.body, text);
  EXPECT_EQ(r.size_bytes, text.size());
  // Indexed as it came: the rows are those of the whole text.
  const BodyIndex whole = index_body_text(text);
  EXPECT_EQ(r.row_starts, whole.row_starts);
  EXPECT_EQ(r.folds, whole.folds);
}

// The view checks the bytes as they arrive; the finished record walks only what it has not
// checked, so a byte that is not UTF-8 after the first ticks must still be found.
TEST(StreamedSend, BytesThatAreNotUtf8AreDecodedWhereverTheyArriveAndKeptAsReceived) {
  auto &nginx = support::NginxPeer::shared();
  std::filesystem::create_directories(nginx.www() / "slow");
  std::string text;
  while (text.size() < 160 * 1024)
    text += "ä€ line of text\n";
  // The bad bytes sit at the end, at the very start, and in a last character that lacks its third
  // byte (E2 82 without AC), so each file meets the check at a different moment.
  struct Case {
    const char *name;
    std::string bytes;
  } cases[] = {
      {"late.txt", text + "\xFF tail\n"},
      {"early.txt", "\xFF" + text},
      {"split.txt", text + "\xE2\x82"}, // the last character never completes
  };
  for (const auto &c : cases) {
    support::write_text_file(nginx.www() / "slow" / c.name, c.bytes);
    SendFixture f;
    f.app().settings.stream_responses = true;
    auto id = f.add_tab(nginx.http_url(std::string("/slow/") + c.name)).id;
    f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
    auto &tabs = f.app().shell.tabs.request_tabs;
    std::size_t shown_while_sending = 0;
    ASSERT_TRUE(f.run_until([&] {
      const auto &r = tabs.back().last_response;
      if (r && f.app().sends.sending.contains(id)) {
        shown_while_sending = std::max(shown_while_sending, r->body.size());
        // This holds for early.txt too, whose first byte is bad: the part shown during the send is
        // valid UTF-8 even then.
        EXPECT_TRUE(url::is_valid_utf8(r->body)) << c.name;
      }
      return f.app().sends.sending.empty();
    })) << c.name;
    EXPECT_GT(shown_while_sending, 0u) << c.name << ": the view checked a part first";
    const auto &r = *tabs.back().last_response;
    EXPECT_EQ(r.body, url::utf8_lossy(c.bytes)) << c.name;
    ASSERT_TRUE(r.raw) << c.name;
    EXPECT_EQ(*r.raw, c.bytes) << c.name;
    // The size counts the received bytes, not the decoded ones. In late.txt the one byte FF
    // becomes a replacement character of three, so the shown body is two bytes longer than this
    // size.
    EXPECT_EQ(r.size_bytes, c.bytes.size()) << c.name;
    // Row starts are offsets into the decoded body, so they are compared with an index of that
    // body and not of the received bytes.
    EXPECT_EQ(r.row_starts, index_body_text(r.body).row_starts) << c.name;
  }
}

TEST(StreamedSend, ACancelMidBodyStopsTheTransferAndKeepsThePreviousResponse) {
  auto &nginx = support::NginxPeer::shared();
  std::filesystem::create_directories(nginx.www() / "slow");
  support::write_text_file(nginx.www() / "slow" / "big.txt", std::string(2 << 20, 'x'));
  SendFixture f;
  f.app().settings.stream_responses = true;
  auto &t = f.add_tab(nginx.http_url("/slow/big.txt"));
  // Gives the tab an earlier response by hand, with a body that is easy to recognise and no status
  // set.
  t.last_response = ResponseRecord{};
  t.last_response->body = "previous";
  f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
  auto &tabs = f.app().shell.tabs.request_tabs;
  // The earlier record was given no status, so 200 means that the streamed response has taken its
  // place and the cancel has something to put back.
  ASSERT_TRUE(f.run_until([&] { return tabs.back().last_response->status == 200; }));
  f.update([](SelvorApp &a, gui::App &) { send::cancel_active_request(a); });
  EXPECT_EQ(tabs.back().last_response->body, "previous");
  ASSERT_TRUE(f.run_until([&] { return f.app().sends.transfers->running() == 0; }, 3s))
      << "the transfer thread ends soon after the cancel";
  // Checked again once the transfer thread is gone, since its end must not bring the stopped body
  // back.
  EXPECT_EQ(tabs.back().last_response->body, "previous");
}

// The main thread takes the end of a streamed send when it comes, not at its next tick: with
// the clock held still no tick ever comes, and the response must land all the same, whole.
TEST(StreamedSend, TheEndOfTheSendLandsWithoutWaitingForATick) {
  auto &nginx = support::NginxPeer::shared();
  std::filesystem::create_directories(nginx.www() / "end");
  std::string large;
  while (large.size() < (17u << 20)) // read on a thread of its own
    large += "a row of the large body, é\n";
  support::write_text_file(nginx.www() / "end" / "small.txt", "small body\n");
  support::write_text_file(nginx.www() / "end" / "large.txt", large);
  struct Case {
    std::string name, url, body;
    std::optional<std::uint16_t> status; // none: the send failed
  } cases[] = {
      {"small", nginx.http_url("/end/small.txt"), "small body\n", 200},
      {"large", nginx.http_url("/end/large.txt"), large, 200},
      {"missing", nginx.http_url("/end/missing.txt"), "", 404},
      {"refused", "http://127.0.0.1:" + std::to_string(support::free_port()) + "/x", "", {}},
  };
  for (const auto &c : cases) {
    SendFixture f;
    f.app().settings.stream_responses = true;
    f.add_tab(c.url);
    f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
    // run_until would not do here, because it advances the test clock on every pass. This loop
    // only runs queued work and sleeps, with 20 s of real time as its limit.
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!f.app().sends.sending.empty() && std::chrono::steady_clock::now() < until) {
      f.test().run_until_parked();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(f.app().sends.sending.empty()) << c.name << ": the send never ended";
    const auto &r = f.app().shell.tabs.request_tabs.back().last_response;
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->status, c.status) << c.name;
    // A 404 is an answer like any other. An error is expected only where the case has no status,
    // as for the refused connection.
    EXPECT_EQ(r->error.has_value(), !c.status) << c.name;
    if (c.status == 200) {
      // EXPECT_EQ would print both bodies on a mismatch, which for the large case means 17 MiB
      // each.
      EXPECT_TRUE(r->body == c.body) << c.name;
      EXPECT_EQ(r->size_bytes, c.body.size()) << c.name;
      EXPECT_EQ(r->row_starts, index_body_text(c.body).row_starts) << c.name;
    }
  }
}

TEST(StreamedSend, ACharacterWaitsForItsLastBytes) {
  // The second member is the number of leading bytes that need not wait for more. After "a", C3
  // opens a two-byte character, so the answer is 1 until A4 arrives and makes it 3. Four lone
  // continuation bytes give 4: no later byte could complete them, so they are not held back.
  struct Case {
    std::string bytes;
    std::size_t whole;
  } cases[] = {
      {"abc", 3},          {"a\xC3", 1},         {"a\xC3\xA4", 3},        {"\xE2\x82", 0},
      {"\xE2\x82\xAC", 3}, {"x\xF0\x9F\x98", 1}, {"\xF0\x9F\x98\x80", 4}, {"\x80\x80\x80\x80", 4},
  };
  for (const auto &c : cases)
    EXPECT_EQ(send::complete_utf8_prefix(c.bytes), c.whole) << c.bytes;
}

// A script's removals reach the saved tiers in the order of its changes, as its sets do; a
// clear with no list of its kind empties no other.
TEST(SendScriptVariables, UnsetsReachTheSavedTiersInTheirOrder) {
  SendFixture f;
  auto row = [](std::string key, std::string value) {
    EnvVar v;
    v.key = std::move(key);
    v.value = std::move(value);
    return v;
  };
  // Keeps the stored order, so the comparisons below cover the order of the rows as well as their
  // content.
  auto keys = [](const std::vector<EnvVar> &rows) {
    std::vector<std::string> out;
    for (const auto &r : rows)
      out.push_back(r.key + "=" + r.value);
    return out;
  };
  // Sends from a new tab with the code as its after-response script and returns once the send has
  // ended, so the variables can be read straight away.
  auto send_with = [&](const std::string &code) {
    auto &tab = f.add_tab(support::HttpbinPeer::shared().url("/get"));
    tab.request.runtime.scripts = {
        RuntimeScript{ScriptKind::after_response, code, ScriptSyntax::scrivel}};
    f.update([](SelvorApp &a, gui::App &) { send::send_request(a); });
    EXPECT_TRUE(f.run_until([&] { return f.app().sends.sending.empty(); }));
  };
  auto &a = f.app();
  a.environments.push_back(Environment{"env-1", "Dev", {row("keep", "1"), row("gone", "2")}, 0});
  a.active_environment_id = "env-1";
  a.globals = {row("old", "o")};

  // The order decides the result. In the environment, a is set and removed again and gone is
  // removed, which leaves keep=1. In the globals the clear takes both old and g, and h comes after
  // it. A clear applied last would leave nothing, and one applied first would leave g=x as well.
  send_with(R"(env_set("a", "1"); env_unset("a"); unset_env_var("gone");
set_global_var("g", "x"); clear_global_vars(); set_global_var("h", "y");)");
  EXPECT_EQ(keys(a.environments[0].variables), (std::vector<std::string>{"keep=1"}));
  EXPECT_EQ(keys(a.globals), (std::vector<std::string>{"h=y"}));

  // No environment selected: the clear has no list, and the globals keep their rows.
  a.active_environment_id.reset();
  send_with(R"(clear_env_vars();)");
  EXPECT_EQ(keys(a.globals), (std::vector<std::string>{"h=y"}));
  // The environment is still in the list, only no longer selected, so the clear must not reach its
  // rows either.
  EXPECT_EQ(keys(a.environments[0].variables), (std::vector<std::string>{"keep=1"}));
}

} // namespace
} // namespace selvor::testing
