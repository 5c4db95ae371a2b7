/*
 * Hands made-up response records to apply_response_to_tab and checks what they leave behind: the
 * tab's last response, the status line, the send bookkeeping, the project entry, the history and
 * the captured variables. State is changed inside f.update and read back from f.app() afterwards.
 * Bodies over 131072 bytes take a second path, where formatting happens in the background and
 * lands once run_until_parked has run, so those tests look at the state on both sides of that
 * call. The last test reaches the same formatting through the queue, placing responses on the tab
 * directly.
 */
#include "tests/features/request/send/send_fixture.h"

#include "features/request/send/apply_response.h"
#include "features/request/send/send_road.h"
#include "features/sidebar/request_actions.h"

#include <gtest/gtest.h>

#include <functional>

namespace selvor::testing {
namespace {

using send::apply_response_to_tab;

// Builds the record of a good exchange. Raw bytes, version and error are left at their defaults,
// so a test that depends on one sets it on the result.
ResponseRecord ok_response(std::string body, std::vector<HeaderPair> headers = {}) {
  ResponseRecord r;
  r.status = 200;
  r.status_text = "OK";
  r.ok = true;
  r.duration_ms = 12;
  // The size has to be read before the body is moved from on the next line.
  r.size_bytes = body.size();
  r.body = std::move(body);
  r.headers = std::move(headers);
  return r;
}

// Gives valid JSON of exactly `size` bytes, so a test can sit on either side of a size bound. The
// opening takes 6 bytes and the closing 2: for 131072 that leaves 131064 times x. A size under 8
// would wrap the unsigned subtraction.
std::string big_json(std::size_t size) {
  std::string body = "{\"k\":\"";
  body += std::string(size - body.size() - 2, 'x');
  body += "\"}";
  return body;
}

TEST(ApplyResponse, ShowsTheResponseListsItAndEndsTheSend) {
  SendFixture f;
  auto id = f.add_tab("http://example.test/a").id;
  // These two entries make the tab look as if a send were running. Without them the empty maps
  // checked below would prove nothing.
  f.app().sends.sending[id] = 7;
  f.app().sends.cancel_handles[id] = std::make_shared<send::SendCancel>();
  f.update([&](SelvorApp &a, gui::App &cx) {
    apply_response_to_tab(a, id, ok_response("{\"a\":1}"), cx);
  });
  auto &a = f.app();
  const auto &shown = *a.shell.tabs.request_tabs.back().last_response;
  EXPECT_EQ(shown.body, "{\"a\":1}");
  EXPECT_EQ(shown.display_text(), "{\n  \"a\": 1\n}");
  // The formatted text has two line breaks and therefore three rows. It is there without
  // run_until_parked, so a small body is formatted within the apply call.
  EXPECT_EQ(shown.row_starts.size(), 3u);
  EXPECT_NE(shown.version, 0u);
  EXPECT_EQ(a.status_message, "Response received: 200 OK in 12ms");
  EXPECT_FALSE(a.status_is_error);
  EXPECT_TRUE(a.sends.sending.empty());
  EXPECT_TRUE(a.sends.cancel_handles.empty());
  ASSERT_TRUE(a.sends.pulse);
  EXPECT_EQ(a.sends.pulse->kind, 0);
  ASSERT_EQ(a.project_requests.size(), 1u);
  // The entry is named after the outcome, not the URL: a failed exchange gives "Failed" in the
  // same place.
  EXPECT_EQ(a.project_requests[0].name, "Sent");
  EXPECT_EQ(a.sends.last_project_request_id, a.project_requests[0].id);
  EXPECT_EQ(a.sends.project_responses.at(a.project_requests[0].id)->body, "{\"a\":1}");
  // The history has the send, written by the one save.
  ASSERT_EQ(a.history.size(), 1u);
  EXPECT_EQ(a.history[0].name, "Sent");
  EXPECT_EQ(a.history[0].request.url, "http://example.test/a");
  EXPECT_EQ(f.storage->saves, 1);
}

// The tab's record, the project entry and the background formatting read one body: a large
// response is never copied between them, and formatting it leaves them sharing.
TEST(ApplyResponse, TheTabAndTheProjectEntryShareOneBody) {
  SendFixture f;
  auto id = f.add_tab("http://example.test/a").id;
  // The first body is small and not JSON despite its header, the second is one byte over the bound
  // and so goes through the background formatting.
  for (const std::string &body : {std::string("plain text"), big_json(131073)}) {
    f.update([&](SelvorApp &a, gui::App &cx) {
      apply_response_to_tab(a, id, ok_response(body, {{"Content-Type", "application/json"}}), cx);
    });
    // Sharing is checked after the background work has landed, since that is the step that could
    // leave the tab with a block of its own.
    f.test().run_until_parked();
    const auto &a = f.app();
    const auto &shown = *a.shell.tabs.request_tabs.back().last_response;
    ASSERT_TRUE(a.sends.last_project_request_id);
    const auto &entry = *a.sends.project_responses.at(*a.sends.last_project_request_id);
    EXPECT_EQ(shown.body, body);
    // Equal characters in two separate blocks would pass the check above; this one compares the
    // storage itself.
    EXPECT_TRUE(shown.body.same_block(entry.body)) << body.substr(0, 12);
  }
}

TEST(ApplyResponse, AFailureReplacesTheResponseAndIsShownAsAnError) {
  SendFixture f;
  auto id = f.add_tab("http://127.0.0.1:1/").id;
  f.update([&](SelvorApp &a, gui::App &cx) {
    // A good response comes first, so the failure has a body, a project entry and a history row to
    // replace.
    apply_response_to_tab(a, id, ok_response("old"), cx);
    ResponseRecord failed;
    failed.error = "Could not connect to 127.0.0.1";
    // Puts an ordinary status in between, as a real send would, so both the error text and the
    // error flag must come from the second apply.
    set_status(a, "Sending request");
    apply_response_to_tab(a, id, std::move(failed), cx);
  });
  auto &a = f.app();
  EXPECT_EQ(a.shell.tabs.request_tabs.back().last_response->error,
            "Could not connect to 127.0.0.1");
  EXPECT_EQ(a.status_message, "Could not connect to 127.0.0.1");
  EXPECT_TRUE(a.status_is_error);
  ASSERT_EQ(a.project_requests.size(), 1u); // the same request replaces its entry
  EXPECT_EQ(a.project_requests[0].name, "Failed");
  // Two responses to the same request leave one history row too, and it carries the later outcome.
  ASSERT_EQ(a.history.size(), 1u);
  EXPECT_EQ(a.history[0].name, "Failed");
}

TEST(ApplyResponse, AnInactiveTabGetsItsResponseButNoProjectEntry) {
  SendFixture f;
  auto first = f.add_tab("http://example.test/1").id;
  // Adding this tab makes it the active one, so the response below arrives for a tab in the
  // background.
  f.add_tab("http://example.test/2");
  f.update(
      [&](SelvorApp &a, gui::App &cx) { apply_response_to_tab(a, first, ok_response("x"), cx); });
  EXPECT_TRUE(f.app().shell.tabs.request_tabs.front().last_response);
  EXPECT_TRUE(f.app().project_requests.empty());
  // The history has what that tab sent, not the request shown.
  ASSERT_EQ(f.app().history.size(), 1u);
  EXPECT_EQ(f.app().history[0].request.url, "http://example.test/1");
  // A tab that is gone drops the record.
  f.update([&](SelvorApp &a, gui::App &cx) {
    apply_response_to_tab(a, "request-tab-99", ok_response("y"), cx);
  });
  // The unknown id neither opens a tab nor adds to the history.
  EXPECT_EQ(f.app().shell.tabs.request_tabs.size(), 2u);
  EXPECT_EQ(f.app().history.size(), 1u);
}

// 131072 bytes is the largest body formatted inside the apply call; 131073 is shown as received
// until the background work lands. Both sizes are tried so that a shift of the bound by one shows.
TEST(ApplyResponse, LargeJsonIsFormattedInTheBackgroundAndLateResultsAreDropped) {
  SendFixture f;
  auto id = f.add_tab("http://example.test/").id;
  f.update([&](SelvorApp &a, gui::App &cx) {
    apply_response_to_tab(a, id, ok_response(big_json(131072)), cx);
  });
  EXPECT_NE(f.app().shell.tabs.request_tabs.back().last_response->display_text().find('\n'),
            std::string::npos)
      << "at the bound the body is formatted at once";

  const std::string large = big_json(131073);
  f.update([&](SelvorApp &a, gui::App &cx) {
    apply_response_to_tab(a, id, ok_response(large, {{"Content-Type", "application/vnd.x+json"}}),
                          cx);
  });
  const auto &first = *f.app().shell.tabs.request_tabs.back().last_response;
  EXPECT_EQ(first.display_text(), large) << "shown as received first";
  f.test().run_until_parked();
  // The record is looked up again rather than read through `first`, which was taken before the
  // background work ran.
  const auto &formatted = *f.app().shell.tabs.request_tabs.back().last_response;
  EXPECT_NE(formatted.display_text().find("\n  \"k\""), std::string::npos);
  EXPECT_EQ(formatted.body, large) << "the received body is kept";

  // Sending again before the format finishes: the late result must not land.
  f.update([&](SelvorApp &a, gui::App &cx) {
    // Both responses are applied in one update, so the formatting started by the first cannot land
    // before the second has replaced its body.
    apply_response_to_tab(a, id, ok_response(large, {{"content-type", "application/json"}}), cx);
    apply_response_to_tab(a, id, ok_response("plain"), cx);
  });
  f.test().run_until_parked();
  EXPECT_EQ(f.app().shell.tabs.request_tabs.back().last_response->display_text(), "plain");
}

// Folds name rows of the body they were made on: a new body, a send, an opened request and the
// background formatting of a large body each start unfolded.
TEST(ApplyResponse, FoldsDoNotOutliveTheBodyTheyWereMadeOn) {
  using Act = std::function<void(SelvorApp &, gui::App &, const std::string &)>;
  // Each act runs on a tab that shows a small JSON body with one fold. The folds must be gone
  // right after it, or after the background work where lands_later is set.
  const struct {
    const char *name;
    Act act;
    bool lands_later = false; // unfolds when the background work lands
  } cases[] = {
      {"a new response",
       [](SelvorApp &a, gui::App &cx, const std::string &id) {
         apply_response_to_tab(a, id, ok_response("{\"a\":[1,2]}"), cx);
       }},
      {"a send", [](SelvorApp &a, gui::App &, const std::string &) { send::send_request(a); }},
      {"a request opened in a tab",
       [](SelvorApp &a, gui::App &, const std::string &) {
         RequestItem item;
         item.id = "history-1";
         item.name = "Saved";
         item.request.url = "http://example.test/saved";
         a.history.push_back(item);
         // Nothing of the tab would be lost, so the request opens in it.
         auto &tab = a.shell.tabs.request_tabs.back();
         // With opened_with equal to the request the tab counts as unchanged. The check on the tab
         // count then confirms that it was reused and no second tab was opened.
         tab.opened_with = tab.request;
         sidebar::open_request_in_active_tab(a, "history-1");
         EXPECT_EQ(a.shell.tabs.request_tabs.size(), 1u);
       }},
      {"the background formatting",
       [](SelvorApp &a, gui::App &cx, const std::string &id) {
         apply_response_to_tab(a, id, ok_response(big_json(131073)), cx);
         // Applying the response has already cleared the folds, so a new one is added here. What
         // removes it can then only be the formatting that lands later.
         a.shell.focus.collapsed_response_folds.insert(0);
       },
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SendFixture f;
    // Nothing is expected to listen on this port, so the case that really sends ends in a failure
    // and needs no server.
    auto id = f.add_tab("http://127.0.0.1:1/").id;
    f.update([&](SelvorApp &a, gui::App &cx) {
      apply_response_to_tab(a, id, ok_response("{\"a\":[1,2],\"b\":{\"c\":3}}"), cx);
      a.shell.focus.collapsed_response_folds.insert(0);
    });
    // Taken after the fold is in place and before the act, so the later comparison measures the
    // act alone.
    const auto generation = f.app().shell.focus.response_fold_generation;
    f.update([&](SelvorApp &a, gui::App &cx) { c.act(a, cx, id); });
    if (c.lands_later) {
      EXPECT_FALSE(f.app().shell.focus.collapsed_response_folds.empty());
      f.test().run_until_parked();
    }
    EXPECT_TRUE(f.app().shell.focus.collapsed_response_folds.empty());
    // Emptying the set is not enough: the generation has to grow as well.
    EXPECT_GT(f.app().shell.focus.response_fold_generation, generation);
    // A send to a closed port ends on its own; it is not left running past the fixture.
    f.run_until([&] { return !f.app().sends.sending.contains(id); });
  }
}

TEST(ApplyResponse, LargeJsonIsRecognisedByMediaTypeOrFirstCharacter) {
  // One byte over the bound by itself, so a body that contains it is large whatever is added, and
  // the verdict rests on the type or the first character.
  const std::string filler(131073, ' ');
  // The small {} fails on size alone. In the second row "json" stands only in the charset
  // parameter and still counts. In the third, two byte order marks, spaces and a line break are
  // skipped before the bracket is found. The fourth is large but has neither sign, and the fifth
  // is known by its brace without a type.
  struct Case {
    std::string body;
    std::string type;
    bool large;
  } cases[] = {
      {"{}", "application/json", false},
      {filler + "x", "text/plain; charset=json", true},
      {"\xEF\xBB\xBF\xEF\xBB\xBF  \n[" + filler, "", true},
      {"x" + filler, "text/plain", false},
      {"{" + filler, "", true},
  };
  for (const auto &c : cases) {
    ResponseRecord r = ok_response(c.body);
    // An empty type here means no Content-Type header at all, so recognition has to rest on the
    // body.
    if (!c.type.empty())
      r.headers.push_back({"Content-Type", c.type});
    EXPECT_EQ(send::is_large_json_response(r), c.large) << c.body.substr(0, 12) << " " << c.type;
  }
}

TEST(ApplyResponse, RawBytesStayOnlyForImagesOrWhenTheyDiffer) {
  SendFixture f;
  auto id = f.add_tab("http://example.test/").id;
  // The image keeps its raw bytes although they equal the body, the plain text drops them for that
  // reason, and the last row keeps them because b\xFFy is not "body".
  struct Case {
    std::string type;
    std::string raw;
    bool kept;
  } cases[] = {{"image/png", "body", true}, {"text/plain", "body", false}, {"", "b\xFFy", true}};
  for (const auto &c : cases) {
    ResponseRecord r = ok_response("body", {{"Content-Type", c.type}});
    r.raw = c.raw;
    f.update([&](SelvorApp &a, gui::App &cx) { apply_response_to_tab(a, id, r, cx); });
    EXPECT_EQ(f.app().shell.tabs.request_tabs.back().last_response->raw.has_value(), c.kept)
        << c.type;
  }
}

TEST(ApplyResponse, CaptureRowsWriteTheirScopes) {
  SendFixture f;
  Environment env{"env-1", "Dev", {}, 0};
  f.app().environments.push_back(env);
  f.app().active_environment_id = "env-1";
  auto &tab = f.add_tab("http://example.test/");
  // The last member switches a row on. "off" is valid but disabled, and "bad" is enabled but asks
  // for a path the body lacks, so just the first two should write.
  tab.request.vars.post_response = {
      {"token", "res.body.token", VarTarget::environment, true},
      {"g", "res.status", VarTarget::global, true},
      {"off", "res.status", VarTarget::global, false},
      {"bad", "res.body.missing.deeper", VarTarget::global, true},
  };
  auto id = tab.id;
  f.update([&](SelvorApp &a, gui::App &cx) {
    apply_response_to_tab(a, id, ok_response("{\"token\":\"t-1\"}"), cx);
  });
  auto &a = f.app();
  ASSERT_EQ(a.environments[0].variables.size(), 1u);
  EXPECT_EQ(a.environments[0].variables[0].key, "token");
  EXPECT_EQ(a.environments[0].variables[0].value, "t-1");
  // One global, from "g": the disabled row and the failed one leave no entry, and the failure does
  // not hold back the rows that worked.
  ASSERT_EQ(a.globals.size(), 1u);
  EXPECT_EQ(a.globals[0].key, "g");
  EXPECT_EQ(a.globals[0].value, "200");
  // A failure is all the status line tells, as an error.
  EXPECT_TRUE(a.status_is_error);
  // rfind from position 0 tests for a prefix, so the wording of the reason after the row's name is
  // left open.
  EXPECT_EQ(a.status_message.rfind("Capture failed \u2014 bad: ", 0), 0u) << a.status_message;

  // Without failures it names each place; a collection target without a collection falls
  // back to the globals.
  f.update([&](SelvorApp &a, gui::App &cx) {
    for (auto &t : a.shell.tabs.request_tabs)
      if (t.id == id) {
        // The row removed is "bad", the last in the list. "off" stays, and its absence from the
        // status line below shows that disabled rows are not reported.
        t.request.vars.post_response.pop_back();
        t.request.vars.post_response.push_back({"c", "res.status", VarTarget::collection, true});
      }
    apply_response_to_tab(a, id, ok_response("{\"token\":\"t-2\"}"), cx);
  });
  EXPECT_FALSE(a.status_is_error);
  EXPECT_EQ(a.status_message, "Captured token \u2192 Dev, g \u2192 Globals, c \u2192 Globals");
  // The second run overwrites "g" in place and adds "c", so there are two globals and not three.
  EXPECT_EQ(a.globals.size(), 2u);

  // A failed response captures nothing.
  a.globals.clear();
  // The capture rows are still on the tab and the globals were just emptied, so a capture made
  // from the failed record would show as a new entry.
  f.update([&](SelvorApp &a, gui::App &cx) {
    ResponseRecord failed;
    failed.error = "down";
    apply_response_to_tab(a, id, failed, cx);
  });
  EXPECT_TRUE(f.app().globals.empty());
}

// A large JSON body is shown formatted whichever road brought it: one with line breaks of its
// own too, since the body is kept as received. A body shown formatted is not queued again, and
// one that is not JSON after all is tried once for its version, not at every frame.
TEST(ApplyResponse, OnlyLargeUnformattedJsonIsQueuedOnce) {
  SendFixture f;
  auto &tab = f.add_tab("http://example.test/");
  auto id = tab.id;
  // Set on the tab directly, past apply_response_to_tab, so nothing has formatted or queued this
  // body yet.
  tab.last_response = ok_response(big_json(200000), {{"Content-Type", "application/json"}});
  send::queue_json_prettify(f.app(), id);
  send::queue_json_prettify(f.app(), id);
  // Two requests for the same tab leave one entry in the queue.
  EXPECT_EQ(f.app().sends.json_format_queue, std::vector<std::string>{id});
  f.update([](SelvorApp &a, gui::App &cx) { send::drain_json_prettify_queue(a, cx); });
  EXPECT_TRUE(f.app().sends.json_format_queue.empty());
  f.test().run_until_parked();
  EXPECT_NE(f.app().shell.tabs.request_tabs.back().last_response->display_text().find('\n'),
            std::string::npos);

  send::queue_json_prettify(f.app(), id);
  EXPECT_TRUE(f.app().sends.json_format_queue.empty()) << "shown formatted already";

  auto &again = f.app().shell.tabs.request_tabs.back();
  again.last_response = ok_response("{\n \"k\": \"" + std::string(200000, 'x') + "\"\n}",
                                    {{"Content-Type", "application/json"}});
  // Tries are remembered for a tab by the version of its response, so a body placed by hand needs
  // a version of its own to count as new.
  again.last_response->version = 7;
  send::queue_json_prettify(f.app(), id);
  EXPECT_EQ(f.app().sends.json_format_queue, std::vector<std::string>{id})
      << "line breaks of its own";
  f.update([](SelvorApp &a, gui::App &cx) { send::drain_json_prettify_queue(a, cx); });
  f.test().run_until_parked();
  // The received body indents by one space and the formatted one by two, so these five characters
  // tell them apart.
  EXPECT_EQ(f.app().shell.tabs.request_tabs.back().last_response->display_text().substr(0, 5),
            "{\n  \"");

  auto &broken = f.app().shell.tabs.request_tabs.back();
  // The doubled brace looks like JSON from its first character but does not parse.
  broken.last_response =
      ok_response("{" + big_json(200000), {{"Content-Type", "application/json"}});
  broken.last_response->version = 8;
  // Nothing is queued by hand here, yet version 8 gets tried: the drain picks up the shown
  // response itself, which is why repeated frames matter.
  for (int frame = 0; frame < 3; ++frame) {
    f.update([](SelvorApp &a, gui::App &cx) { send::drain_json_prettify_queue(a, cx); });
    f.test().run_until_parked();
  }
  EXPECT_EQ(f.app().sends.json_format_tried.at(id), 8u);
  EXPECT_FALSE(f.app().shell.tabs.request_tabs.back().last_response->formatted());
  // One revision for each of the three bodies in this test. A new try at each of the three frames
  // would have made it 5.
  EXPECT_EQ(f.app().sends.response_revisions.at(id), 3u) << "tried once, not at each frame";
}

} // namespace
} // namespace selvor::testing
